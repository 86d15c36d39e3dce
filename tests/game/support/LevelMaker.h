#ifndef ZO_TESTS_GAME_LEVELMAKER_H
#define ZO_TESTS_GAME_LEVELMAKER_H

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace gametest
{

/**
 * Level text made at random from what a level holds: blocks, joints of every type with
 * their keys given or left out, and the keys the demo keeps and saves, each of a kind
 * chosen at random (of the kind the demo reads, where it reads it), tables among them
 * with every kind of key and value, nested deeper than a few levels. Every level builds:
 * its blocks and joints are ones the game makes.
 */
class LevelMaker
{
public:
	explicit LevelMaker(unsigned seed) : m_random(seed) {}

	std::string level()
	{
		std::string text;
		const char* const kept[] = {"theme", "physicsToWorld", "doNotWaitForMovingObjects", "counts", "birdCameraData",
			"castleCameraData", "themeSprites", "weather"};
		for (const char* key : kept)
		{
			if (chance(4, 5))
				text += std::string(key) + " = " + keptValue(key) + "\n";
		}
		const int blocks = 2 + pick(4);
		const bool list = chance(1, 4);
		std::vector<std::string>& names = m_blocks;
		names.clear();
		text += "world = {\n";
		for (int i = 0; i < blocks; ++i)
		{
			const std::string name = list ? std::to_string(i + 1) : "block" + std::to_string(i);
			names.push_back(name);
			text += "  " + std::string(list ? "" : name + " = ") + block(name, i) + ",\n";
		}
		text += "}\n";
		const int joints = pick(5);
		if (joints > 0 || chance(1, 2))
		{
			text += "joints = {\n";
			for (int i = 0; i < joints; ++i)
			{
				const int a = pick(blocks);
				const int b = (a + 1 + pick(blocks - 1)) % blocks;
				text += "  joint" + std::to_string(i) + " = " + joint(names[a], names[b], i) + ",\n";
			}
			text += "}\n";
		}
		return text;
	}

	/** The names of the last level's blocks. */
	const std::vector<std::string>& blocks() const { return m_blocks; }

private:
	std::mt19937 m_random;
	std::vector<std::string> m_blocks;

	int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
	bool chance(int in, int of) { return pick(of) < in; }

	template <size_t N>
	const char* oneOf(const char* const (&values)[N])
	{
		return values[pick(static_cast<int>(N))];
	}

	static std::string number(double value)
	{
		char text[40];
		std::snprintf(text, sizeof(text), "%.17g", value);
		return text;
	}

	double between(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }

	std::string anyNumber()
	{
		static const char* const numbers[] = {"0", "1", "-1", "2.5", "-0.125", "0.1", "1e30", "-1e-30", "12345678.9",
			"2^53", "1/0", "-1/0", "0/0"};
		return chance(1, 3) ? number(between(-1000, 1000)) : oneOf(numbers);
	}

	std::string anyText()
	{
		static const char* const texts[] = {"''", "'meadow'", "'a b'", "'say \"hi\"'", "'x\\ny'", "'end'", "'1'",
			"'2.5'", "'\\0zero'", "'\\255'", "'tab\\tbed'", "' '"};
		return oneOf(texts);
	}

	std::string key()
	{
		static const char* const keys[] = {"a", "rain", "x", "[0]", "[-1]", "[2.5]", "['']", "['1']", "['end']",
			"['a b']", "[true]", "[false]", "[1e300]", "[2^53]", "['x\\ny']", "[7]"};
		return oneOf(keys);
	}

	std::string value(int depth)
	{
		switch (pick(depth > 12 ? 5 : 7))
		{
		case 0:
			return chance(1, 2) ? "false" : "true";
		case 1:
			return "false";
		case 2:
			return anyNumber();
		case 3:
			return anyText();
		case 4:
			return "{}";
		default:
			return table(depth + 1);
		}
	}

	std::string table(int depth)
	{
		std::string text = "{ ";
		const int listed = pick(4);
		for (int i = 0; i < listed; ++i)
			text += value(depth) + ", ";
		const int keyed = pick(5);
		for (int i = 0; i < keyed; ++i)
		{
			const std::string k = key();
			// A key given twice in a constructor keeps its last value; a list's own number
			// keys are left to the list.
			if (text.find(" " + k + " = ") == std::string::npos)
				text += k + " = " + value(depth) + ", ";
		}
		return text + "}";
	}

	/**
	 * A value for one of the keys the demo keeps, of any kind: those saveLevel does not take
	 * are left out. counts and doNotWaitForMovingObjects, which the demo reads, only of the
	 * kind that builds, else nil: made from a value of any kind, so that the picks, and the
	 * rest of the level a seed makes, are the same whatever these two come to.
	 */
	std::string keptValue(const std::string& key)
	{
		const std::string given = anyKeptValue(key);
		if (key == "counts" && given.front() != '{')
			return "nil";
		if (key == "doNotWaitForMovingObjects" && given != "true" && given != "false")
			return "nil";
		return given;
	}

	std::string anyKeptValue(const std::string& key)
	{
		switch (pick(6))
		{
		case 0:
			return value(1);
		case 1:
			return anyText();
		case 2:
			return anyNumber();
		default:
			if (key == "theme")
				return chance(1, 2) ? "'meadow'" : anyText();
			if (key == "physicsToWorld")
				return chance(1, 2) ? anyNumber() : "'2.5'";
			if (key == "doNotWaitForMovingObjects")
				return chance(1, 2) ? "false" : "true";
			if (key == "counts")
				return "{ balls = " + std::to_string(pick(12)) + ", " + (chance(1, 2) ? "bonus = false, " : "") + "}";
			return table(1);
		}
	}

	std::string block(const std::string& name, int index)
	{
		static const char* const definitions[] = {"wood_box", "wood_plank", "wood_pillar", "stone_box", "stone_plank",
			"stone_pillar", "light_box", "light_plank", "light_pillar", "wheel"};
		std::string text = "{ definition = '" + std::string(oneOf(definitions)) + "', x = "
			+ number(10 + 3 * index + between(0, 2)) + ", y = " + number(between(-12, -1));
		if (chance(1, 2))
			text += ", angle = " + (chance(1, 3) ? std::string("0") : number(between(-3.2, 3.2)));
		if (chance(1, 3))
			text += ", strength = " + (chance(1, 3) ? std::string("0") : number(between(0.5, 40)));
		if (chance(1, 4))
			text += ", owner = " + std::to_string(pick(5) - 1);
		if (chance(1, 4))
			text += ", startNumber = " + std::to_string(pick(9));
		if (chance(1, 3))
			text += ", name = '" + name + "'";
		return text + " }";
	}

	/** A flag of a joint: given true or false, or left out. */
	std::string flag(const char* key)
	{
		switch (pick(3))
		{
		case 0:
			return std::string(", ") + key + " = false";
		case 1:
			return std::string(", ") + key + " = true";
		default:
			return "";
		}
	}

	/** A number of a joint, given or left out. */
	std::string given(const char* key, double low, double high)
	{
		if (chance(1, 3))
			return "";
		return std::string(", ") + key + " = " + (chance(1, 4) ? std::string("0") : number(between(low, high)));
	}

	std::string joint(const std::string& end1, const std::string& end2, int index)
	{
		const int type = 1 + pick(4);
		std::string text = "{ type = " + std::to_string(type) + ", end1 = '" + end1 + "', end2 = '" + end2 + "'";
		if (chance(1, 2))
			text += ", name = 'joint" + std::to_string(index) + "'";
		// A pin on end1's body, near it: a pin far from both bodies is left out.
		text += given("x1", -1, 1) + given("y1", -1, 1) + given("x2", -1, 1) + given("y2", -1, 1);
		text += flag("collideConnected");
		if (type == 1)
		{
			text += chance(1, 2) ? ", coordType = 2" : chance(1, 2) ? ", coordType = 0" : "";
			text += given("frequency", 0, 6) + given("dampingRatio", 0, 1);
		}
		if (type == 3 || type == 4)
		{
			text += flag("motor") + flag("limit") + flag("backAndForth");
			text += given("motorSpeed", -3, 3) + given("maxTorque", 0, 1000);
			const double lower = between(-3, 0);
			if (chance(2, 3))
				text += ", lowerLimit = " + number(lower) + ", upperLimit = " + number(lower + between(0, 3));
		}
		if (type == 4)
		{
			static const char* const axes[] = {"0, worldAxisY = 1", "1, worldAxisY = 0", "0.6, worldAxisY = 0.8",
				"-0.25, worldAxisY = 0.75"};
			text += ", worldAxisX = " + std::string(oneOf(axes));
		}
		return text + " }";
	}
};

} // namespace gametest

#endif
