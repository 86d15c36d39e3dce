// "Your saved level", row 3 of the level menu, through the game application on the demo
// data the build makes: the level Escape saves comes back from the player's settings as
// the file holds it, in the same run and the next, every false, 0, empty text and empty
// table with it; saved again before the world has stepped, it is the same level. A level
// whose tables the settings cannot hold is not saved at all.
#include "support/AuthorsReference.h"
#include "support/DemoFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// A table as lines "path<TAB>value", sorted, each string written on one line with
// Lua's escapes, each number with every digit: two tables are equal when their
// lines are, false and nil, "1" and 1, an empty table and none reading apart.
const char* const s_dumpFunction =
	"function dumpTable(value)\n"
	"  local _G = _G\n"
	"  local lines = {}\n"
	"  local function before(a, b)\n"
	"    local ta, tb = _G.type(a), _G.type(b)\n"
	"    if ta ~= tb then return ta < tb end\n"
	"    if ta == 'boolean' then return (not a) and b end\n"
	"    return a < b\n"
	"  end\n"
	"  local function text(v)\n"
	"    if _G.type(v) == 'string' then\n"
	"      return (_G.string.format('%q', v):gsub('\\\\\\n', '\\\\n'):gsub('%c', function(c)\n"
	"        return '\\\\' .. _G.string.byte(c) end))\n"
	"    end\n"
	"    if _G.type(v) == 'number' then return v ~= v and 'nan' or _G.string.format('%.17g', v) end\n"
	"    return _G.type(v) .. ' ' .. _G.tostring(v)\n"
	"  end\n"
	"  local function walk(path, v)\n"
	"    if _G.type(v) ~= 'table' then lines[#lines + 1] = path .. '\\t' .. text(v) return end\n"
	"    local keys = {}\n"
	"    for k in _G.pairs(v) do keys[#keys + 1] = k end\n"
	"    _G.table.sort(keys, before)\n"
	"    if #keys == 0 then lines[#lines + 1] = path .. '\\t{}' end\n"
	"    for _, k in _G.ipairs(keys) do walk(path .. '[' .. text(k) .. ']', v[k]) end\n"
	"  end\n"
	"  walk('', value)\n"
	"  return _G.table.concat(lines, '\\n')\n"
	"end\n";

// The numbers of a saved level that the physics world gives back: where a block is and
// how it is turned, a joint's anchors as body points and a slide's limits from where it
// stands. A level built from them and saved again holds them to the float's precision.
bool fromTheWorld(const std::string& path)
{
	auto endsWith = [&](const char* key) {
		const std::string tail = std::string("[\"") + key + "\"]";
		return path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
	};
	if (path.rfind("[\"world\"]", 0) == 0)
		return endsWith("x") || endsWith("y") || endsWith("angle");
	if (path.rfind("[\"joints\"]", 0) == 0)
		return endsWith("x1") || endsWith("y1") || endsWith("x2") || endsWith("y2") || endsWith("lowerLimit")
			|| endsWith("upperLimit");
	return false;
}

std::map<std::string, std::string> linesOf(const std::string& dump)
{
	std::map<std::string, std::string> lines;
	std::istringstream in(dump);
	for (std::string line; std::getline(in, line);)
	{
		const size_t tab = line.find('\t');
		lines[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
	}
	return lines;
}

/**
 * The lines of two dumps that differ ("-" expected, "+" found), or nothing when they
 * hold the same; with nearly, the numbers from the world may differ in the float's
 * last digits.
 */
std::string differences(const std::string& expected, const std::string& found, bool nearly)
{
	const std::map<std::string, std::string> a = linesOf(expected);
	const std::map<std::string, std::string> b = linesOf(found);
	std::string out;
	int count = 0;
	auto note = [&](const std::string& line) {
		if (++count <= 30)
			out += line + "\n";
	};
	for (const auto& [path, value] : a)
	{
		const auto other = b.find(path);
		if (other == b.end())
		{
			note("- " + path + " " + value);
			continue;
		}
		if (other->second == value)
			continue;
		if (nearly && fromTheWorld(path))
		{
			char* end1 = nullptr;
			char* end2 = nullptr;
			const double x = std::strtod(value.c_str(), &end1);
			const double y = std::strtod(other->second.c_str(), &end2);
			if (*end1 == '\0' && *end2 == '\0' && std::fabs(x - y) <= 1e-5 * std::fmax(1.0, std::fabs(x)))
				continue;
		}
		note("- " + path + " " + value + "\n+ " + path + " " + other->second);
	}
	for (const auto& [path, value] : b)
	{
		if (!a.count(path))
			note("+ " + path + " " + value);
	}
	if (count > 30)
		out += "... " + std::to_string(count - 30) + " more\n";
	return out;
}

/**
 * Level text made at random from what a level holds: blocks, joints of every type with
 * their keys given or left out, and the keys the demo keeps and saves, each of a kind
 * chosen at random, tables among them with every kind of key and value, nested deeper
 * than a few levels. Every level builds: its blocks and joints are ones the game makes.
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

	/** A value for one of the keys the demo keeps, of any kind: those saveLevel does not take are left out. */
	std::string keptValue(const std::string& key)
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

/** A number of a dump: its text as a double. */
double numberIn(const std::string& value)
{
	return std::strtod(value.c_str(), nullptr);
}

/** A number as a dump writes it. */
std::string dumped(double value)
{
	if (value != value)
		return "nan";
	char text[40];
	std::snprintf(text, sizeof(text), "%.17g", value);
	return text;
}

/** A number of a dump as the game keeps it, in a float. */
std::string asFloat(const std::string& value)
{
	return value == "nan" ? value : dumped(static_cast<float>(numberIn(value)));
}

/** Whether a value of a dump, not a table's, is a number. */
bool isNumberValue(const std::string& value)
{
	return value.front() != '"' && value.rfind("boolean ", 0) != 0 && value != "{}";
}

/** A text as a dump writes it, for texts without escapes. */
std::string quotedText(const std::string& text)
{
	return "\"" + text + "\"";
}

/**
 * The lines of a dump under prefix, as the entries of that table: each entry by its
 * name, a key of text as its text and a number key as its digits (as the demo names the
 * objects of a list), then each of its keys with its value.
 */
std::map<std::string, std::map<std::string, std::string>> entriesAt(const std::map<std::string, std::string>& lines,
	const std::string& prefix)
{
	std::map<std::string, std::map<std::string, std::string>> entries;
	for (const auto& [path, value] : lines)
	{
		if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
			continue;
		const size_t close = path.find(']', prefix.size());
		std::string name = path.substr(prefix.size() + 1, close - prefix.size() - 1);
		if (name.front() == '"')
			name = name.substr(1, name.size() - 2);
		// ["x"] as x.
		const std::string key = path.substr(close + 1);
		entries[name][key.size() > 4 ? key.substr(2, key.size() - 4) : key] = value;
	}
	return entries;
}

/** The value under key among an entry's fields, or otherwise where the entry has none. */
std::string valueOr(const std::map<std::string, std::string>& fields, const char* key, const std::string& otherwise)
{
	const auto field = fields.find(key);
	return field == fields.end() ? otherwise : field->second;
}

/**
 * What the first save of a level the LevelMaker made holds, before the world has stepped,
 * field by field, from the level: every field the level gives, as the game reads and
 * keeps it, and the fields the game writes beyond it. Each of them:
 * - a kept key (theme, counts, ...) as levelDescription takes it: a table whole; theme
 *   as text, every byte of it, a number
 *   as the scripts write it ("%.6g" of its float); physicsToWorld as a number, a
 *   number's text as that number, in a float; doNotWaitForMovingObjects as a boolean;
 *   one of another kind not at all;
 * - an object under its name (a list's by its number's digits): its definition, name,
 *   owner and startNumber as given, strength in a float, x, y and angle as the world gives
 *   them back; beyond the level, its name, an angle of 0 and its definition's strength
 *   where the level gives none, and the ground the demo lays under a level without one;
 * - a joint under its name: its type, ends, name, coordType and flags as given, its
 *   numbers in floats, its anchors where createJoint puts them: a distance joint's of
 *   coordType 0 at its objects' centres, as world points; one's of coordType 2 as the
 *   body points given; a weld's at the point halfway between its two points, a hinge's
 *   or a slide's at end1's point, each as a body point of either object; a slide's limits
 *   as the world gives them back. Beyond the level: its name where it gives none, its
 *   key's text; coordType 0; and the defaults of createJoint that its mirror fills in
 *   for a key left out, anchors at (0, 0) among them;
 * - joints = {} where the level makes no joint.
 */
class FirstSave
{
public:
	/** strengths: each block definition's strength as blockTable gives it, as a dump writes it. */
	FirstSave(const std::string& made, const std::map<std::string, std::string>& strengths) :
		m_made(linesOf(made)), m_strengths(strengths)
	{
		keptKeys();
		objects();
		joints();
		if (entriesAt(m_made, "[\"joints\"]").empty())
			m_expected["[\"joints\"]"] = "{}";
	}

	/** The lines that differ ("-" expected, "+" saved), or nothing when saved holds what is expected. */
	std::string differences(const std::string& saved) const
	{
		const std::map<std::string, std::string> found = linesOf(saved);
		std::string out;
		for (const auto& [path, value] : m_expected)
		{
			const auto other = found.find(path);
			if (other == found.end())
				out += "- " + path + " " + value + "\n";
			else if (!agrees(path, value, other->second))
				out += "- " + path + " " + value + "\n+ " + path + " " + other->second + "\n";
		}
		for (const auto& [path, value] : found)
		{
			if (!m_expected.count(path))
				out += "+ " + path + " " + value + "\n";
		}
		return out;
	}

private:
	/** Where an object stands, by the level: the world has not stepped. */
	struct Place
	{
		double x, y, angle;

		std::pair<double, double> world(double localX, double localY) const
		{
			const double c = std::cos(angle);
			const double s = std::sin(angle);
			return {x + c * localX - s * localY, y + s * localX + c * localY};
		}

		std::pair<double, double> local(const std::pair<double, double>& point) const
		{
			const double c = std::cos(angle);
			const double s = std::sin(angle);
			const double dx = point.first - x;
			const double dy = point.second - y;
			return {c * dx + s * dy, -s * dx + c * dy};
		}
	};

	std::map<std::string, std::string> m_made;
	std::map<std::string, std::string> m_strengths;
	std::map<std::string, std::string> m_expected;
	// The paths whose numbers come from the world's floats, and angles among them, which
	// it gives back within one turn.
	std::set<std::string> m_fromTheWorld;
	std::set<std::string> m_angles;
	std::map<std::string, Place> m_places;

	bool agrees(const std::string& path, const std::string& expected, const std::string& found) const
	{
		if (found == expected)
			return true;
		// 0/0 is written with the sign the machine gives it.
		if (expected == "\"nan\"" || expected == "\"-nan\"")
			return found == "\"nan\"" || found == "\"-nan\"";
		if (!m_fromTheWorld.count(path))
			return false;
		char* end = nullptr;
		const double x = numberIn(expected);
		const double y = std::strtod(found.c_str(), &end);
		const double apart = m_angles.count(path) ? std::remainder(x - y, 2 * M_PI) : x - y;
		return *end == '\0' && std::fabs(apart) <= 1e-5 * std::fmax(1.0, std::fabs(x));
	}

	void expectWorld(const std::string& path, double value, bool angle = false)
	{
		m_expected[path] = dumped(value);
		m_fromTheWorld.insert(path);
		if (angle)
			m_angles.insert(path);
	}

	void keptKeys()
	{
		static const char* const tables[] = {"counts", "birdCameraData", "castleCameraData", "themeSprites", "weather"};
		for (const char* key : tables)
		{
			const std::string path = "[\"" + std::string(key) + "\"]";
			const auto scalar = m_made.find(path);
			if (scalar != m_made.end() && scalar->second != "{}")
				continue;
			for (const auto& [line, value] : m_made)
			{
				if (line.compare(0, path.size(), path) == 0)
					m_expected[line] = value;
			}
		}
		const auto theme = m_made.find("[\"theme\"]");
		if (theme != m_made.end() && theme->second.front() == '"')
			m_expected[theme->first] = theme->second;
		else if (theme != m_made.end() && isNumberValue(theme->second))
		{
			char text[40];
			std::snprintf(text, sizeof(text), "%.6g", static_cast<double>(static_cast<float>(numberIn(theme->second))));
			m_expected[theme->first] = quotedText(text);
		}
		const auto scale = m_made.find("[\"physicsToWorld\"]");
		if (scale != m_made.end() && isNumberValue(scale->second))
			m_expected[scale->first] = asFloat(scale->second);
		else if (scale != m_made.end() && scale->second.front() == '"')
		{
			// A text the interpreter reads as a number.
			const std::string text = scale->second.substr(1, scale->second.size() - 2);
			char* end = nullptr;
			const double value = std::strtod(text.c_str(), &end);
			const size_t read = static_cast<size_t>(end - text.c_str());
			if (read > 0 && text.find_first_not_of(' ', read) == std::string::npos)
				m_expected[scale->first] = dumped(static_cast<float>(value));
		}
		const auto wait = m_made.find("[\"doNotWaitForMovingObjects\"]");
		if (wait != m_made.end() && wait->second.rfind("boolean ", 0) == 0)
			m_expected[wait->first] = wait->second;
	}

	void objects()
	{
		for (const auto& [name, fields] : entriesAt(m_made, "[\"world\"]"))
		{
			const std::string at = "[\"world\"][\"" + name + "\"]";
			const auto given = [&](const char* key, const std::string& otherwise) { return valueOr(fields, key, otherwise); };
			const std::string definition = given("definition", "");
			m_expected[at + "[\"definition\"]"] = definition;
			m_expected[at + "[\"name\"]"] = given("name", quotedText(name));
			for (const char* key : {"owner", "startNumber"})
			{
				if (fields.count(key))
					m_expected[at + "[\"" + key + "\"]"] = asFloat(fields.at(key));
			}
			const auto strength = m_strengths.find(definition.substr(1, definition.size() - 2));
			if (fields.count("strength"))
				m_expected[at + "[\"strength\"]"] = asFloat(fields.at("strength"));
			else if (strength != m_strengths.end())
				m_expected[at + "[\"strength\"]"] = strength->second;
			const Place place{numberIn(fields.at("x")), numberIn(fields.at("y")), numberIn(given("angle", "0"))};
			m_places[name] = place;
			expectWorld(at + "[\"x\"]", place.x);
			expectWorld(at + "[\"y\"]", place.y);
			expectWorld(at + "[\"angle\"]", place.angle, true);
		}
		if (!m_places.count("ground"))
		{
			m_expected["[\"world\"][\"ground\"][\"definition\"]"] = "\"ground\"";
			m_expected["[\"world\"][\"ground\"][\"name\"]"] = "\"ground\"";
			expectWorld("[\"world\"][\"ground\"][\"x\"]", 15);
			expectWorld("[\"world\"][\"ground\"][\"y\"]", 1);
			expectWorld("[\"world\"][\"ground\"][\"angle\"]", 0, true);
		}
	}

	void joints()
	{
		for (const auto& [name, fields] : entriesAt(m_made, "[\"joints\"]"))
		{
			const std::string at = "[\"joints\"][\"" + name + "\"]";
			const auto given = [&](const char* key, const std::string& otherwise) { return valueOr(fields, key, otherwise); };
			const int type = static_cast<int>(numberIn(fields.at("type")));
			const std::string end1 = fields.at("end1").substr(1, fields.at("end1").size() - 2);
			const std::string end2 = fields.at("end2").substr(1, fields.at("end2").size() - 2);
			for (const char* key : {"type", "end1", "end2"})
				m_expected[at + "[\"" + key + "\"]"] = fields.at(key);
			m_expected[at + "[\"name\"]"] = given("name", quotedText(name));
			m_expected[at + "[\"coordType\"]"] = given("coordType", "0");
			m_expected[at + "[\"collideConnected\"]"] = given("collideConnected", "boolean false");
			// The defaults of createJoint, by type.
			std::map<std::string, std::string> numbers;
			std::map<std::string, std::string> flags;
			if (type == 1)
				numbers = {{"frequency", "4"}, {"dampingRatio", "0.5"}};
			if (type == 3)
			{
				numbers = {{"motorSpeed", "0"}, {"maxTorque", "10000"}, {"lowerLimit", "0"},
					{"upperLimit", dumped(M_PI)}};
				flags = {{"motor", "false"}, {"limit", "false"}, {"backAndForth", "false"}};
			}
			if (type == 4)
			{
				numbers = {{"motorSpeed", "0"}, {"maxTorque", "10000"}, {"lowerLimit", "0"}, {"upperLimit", "5"},
					{"worldAxisX", "0"}, {"worldAxisY", "0"}};
				flags = {{"motor", "true"}, {"limit", "true"}, {"backAndForth", "true"}};
			}
			for (const auto& [key, otherwise] : numbers)
				m_expected[at + "[\"" + key + "\"]"] = asFloat(given(key.c_str(), otherwise));
			for (const auto& [key, otherwise] : flags)
				m_expected[at + "[\"" + key + "\"]"] = given(key.c_str(), "boolean " + otherwise);
			// A slide's limits are moved by the way it has slid, which is nothing but the
			// world's rounding before it steps.
			if (type == 4)
			{
				m_fromTheWorld.insert(at + "[\"lowerLimit\"]");
				m_fromTheWorld.insert(at + "[\"upperLimit\"]");
			}

			// The anchors, where createJoint puts them.
			if (type == 1 && given("coordType", "0") == "2")
			{
				for (const char* key : {"x1", "y1", "x2", "y2"})
					m_expected[at + "[\"" + key + "\"]"] = asFloat(given(key, "0"));
				continue;
			}
			const Place& one = m_places.at(end1);
			const Place& two = m_places.at(end2);
			std::pair<double, double> anchor1(one.x, one.y);
			std::pair<double, double> anchor2(two.x, two.y);
			if (type != 1)
			{
				std::pair<double, double> point = one.world(numberIn(given("x1", "0")), numberIn(given("y1", "0")));
				if (type == 2)
				{
					const std::pair<double, double> other =
						two.world(numberIn(given("x2", "0")), numberIn(given("y2", "0")));
					point = {(point.first + other.first) / 2, (point.second + other.second) / 2};
				}
				anchor1 = one.local(point);
				anchor2 = two.local(point);
			}
			expectWorld(at + "[\"x1\"]", anchor1.first);
			expectWorld(at + "[\"y1\"]", anchor1.second);
			expectWorld(at + "[\"x2\"]", anchor2.first);
			expectWorld(at + "[\"y2\"]", anchor2.second);
		}
	}
};

class DemoSavedLevelRoundTrip : public gametest::DemoFixture
{
protected:
	/** A frame without a physics step: the level stands as it was built. */
	void still() { app->update(0.f, context, 0); }

	void pressStill(framework::App::KeyType key)
	{
		app->keyDown(key);
		app->keyUp(key);
		still();
	}

	void chooseStill(int row)
	{
		pressStill(framework::App::KEY_F10);
		app->mouseMove(240, 124 + 28 * (row - 1) + 14);
		pressStill(framework::App::KEY_LBUTTON);
	}

	/** Starts the demo on level index of its menu by the player's tap, before the world's first step. */
	void startStill(int index)
	{
		writeDocument("settings.lua", "level = " + std::to_string(index) + "\nintroSeen = true\n");
		start();
		still();
		still();
		app->mouseMove(100, 200);
		pressStill(framework::App::KEY_LBUTTON);
	}

	/** Serves level as the level of the day and starts the demo on it, before the world's first step. */
	void startOfTheDayStill(const std::string& level)
	{
		removeSavedCopies();
		const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
		testsupport::LoopbackHttpServer server;
		server.route("/day", testsupport::LoopbackHttpServer::ok(
			"url," + server.url("/level.lua") + ",today,T,seconds-to-next,3600,error,0"));
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(gametest::encrypted(contentKey, level)));
		const gametest::LevelServerNamed named(server.url("/day"));
		startStill(1);
		host()->joinLoads(false);
		still();
		still();
	}

	/** Fails, naming what and the lines that differ, where found does not hold the level expected holds. */
	void expectSame(const std::string& expected, const std::string& found, bool nearly, const char* what)
	{
		const std::string lines = differences(expected, found, nearly);
		EXPECT_TRUE(lines.empty()) << what << " (- expected, + found):\n" << lines;
	}

	std::string dumpOf(const std::string& expression)
	{
		run(s_dumpFunction);
		run("dumped = dumpTable(" + expression + ")");
		return host()->getString("dumped").c_str();
	}

	/** The table a level text makes, as dumpTable writes it. */
	std::string dumpOfText(const std::string& text)
	{
		lua::LuaTable level(host()->luaState());
		host()->luaState()->compile(text.c_str(), static_cast<int>(text.size()), "saved level", &level,
			lua::LuaState::CHUNK_SOURCE_ONLY);
		host()->setTable("textLevel", level);
		return dumpOf("textLevel");
	}

	/** Each block definition's strength in blockTable, as dumpTable writes it, by the definition's name. */
	std::map<std::string, std::string> definitionStrengths()
	{
		run("strengths = {} for name, d in _G.pairs(blockTable.blocks) do strengths[name] = d.strength end");
		std::map<std::string, std::string> strengths;
		for (const auto& [path, value] : linesOf(dumpOf("strengths")))
		{
			// ["wood_box"] as wood_box.
			if (path.size() > 4)
				strengths[path.substr(2, path.size() - 4)] = value;
		}
		return strengths;
	}

	/** The saved level of the settings file as it is on the disk now, as dumpTable writes it. */
	std::string savedLevelOnDisk()
	{
		lua::LuaTable settings(host()->luaState());
		const std::string text = readDocument("settings.lua");
		host()->luaState()->compile(text.c_str(), static_cast<int>(text.size()), "settings", &settings,
			lua::LuaState::CHUNK_SOURCE_ONLY);
		host()->setTable("settingsOnDisk", settings);
		return dumpOf("settingsOnDisk.savedLevel");
	}

	/** Escape before the world steps: the level saved, as its file's table; a save that wrote nothing fails. */
	std::string escape()
	{
		std::filesystem::remove(docs() + "edited_level.lua");
		pressStill(framework::App::KEY_ESCAPE);
		return dumpOfText(folder.read("docs/edited_level.lua"));
	}

	/**
	 * The level that startLevel plays goes: Escape, the copy in the settings, row 3,
	 * Escape again, and a new start with row 3, which goes on running. Gives the first save.
	 */
	std::string roundTrip(const std::function<void()>& startLevel)
	{
		startLevel();
		const std::string first = escape();
		expectSame(first, dumpOf("settings.savedLevel"), false, "the settings' copy");
		EXPECT_NE(std::string::npos, first.find("[\"world\"][\"ground\"]")) << "nothing was saved";

		chooseStill(3);
		EXPECT_TRUE(isTrue("settings.level == 3"));
		expectSame(first, dumpOf("settings.savedLevel"), false, "the copy row 3 played");
		const std::string second = escape();
		expectSame(first, second, true, "saved again from row 3");
		expectSame(second, dumpOf("settings.savedLevel"), false, "the settings' copy, saved again");

		app.reset();
		start();
		still();
		still();
		expectSame(second, dumpOf("settings.savedLevel"), false, "the copy at the next start");
		chooseStill(3);
		EXPECT_TRUE(isTrue("settings.level == 3"));
		const std::string third = escape();
		expectSame(first, third, true, "saved again from row 3 at the next start");
		expectSame(third, dumpOf("settings.savedLevel"), false, "the settings' copy at the next start");
		return first;
	}

	/** The revolute joint that turns the object of that name. */
	b2RevoluteJoint* hingeOf(const char* name)
	{
		b2Body* body = host()->getBody(name);
		for (b2JointEdge* edge = body ? body->GetJointList() : nullptr; edge; edge = edge->next)
		{
			if (edge->joint->GetType() == e_revoluteJoint)
				return static_cast<b2RevoluteJoint*>(edge->joint);
		}
		return nullptr;
	}

	/** How far the hinge's second body is turned against its first. */
	static float swung(b2RevoluteJoint& hinge)
	{
		return gametest::turn(hinge.GetBodyB()->GetAngle(), hinge.GetBodyA()->GetAngle());
	}

	/**
	 * Fails unless the hinge of the object keeps it between lower and upper, as angles
	 * against the joint's first body: its limits counted from the angle the joint was
	 * made at, which is the angle between the bodies less the joint's own.
	 */
	void expectRange(const char* name, float lower, float upper)
	{
		b2RevoluteJoint* hinge = hingeOf(name);
		ASSERT_NE(nullptr, hinge) << name;
		const float made = swung(*hinge) - hinge->GetJointAngle();
		EXPECT_NEAR(0.f, gametest::turn(made + hinge->GetLowerLimit(), lower), 1e-5f) << "the lower limit";
		EXPECT_NEAR(0.f, gametest::turn(made + hinge->GetUpperLimit(), upper), 1e-5f) << "the upper limit";
	}
};

} // namespace


// A level with every key levels.md lists and each kind of value, false, 0, "" and {} at
// every depth, in lists and under number keys, down to the deepest the settings hold.
TEST_F(DemoSavedLevelRoundTrip, EveryValueOfALevelComesBackInTheSavedLevel)
{
	const std::string level = R"(
theme = "meadow"
physicsToWorld = 0
doNotWaitForMovingObjects = false
counts = { balls = 0, bonus = false, note = "", extra = {}, false, 0 }
birdCameraData = { x = 0, y = -4.1, follow = false, label = "", zoom = {} }
castleCameraData = { x = 20, y = 0, false, 0, "", {} }
themeSprites = { {}, { id = "", sprite = "cloud", x = 0, y = -12, scaleX = 1, scaleY = 1, angle = 0, layer = 0, shown = false } }
-- The tables below the level's keys nest 98 deep at most: the settings hold the level
-- itself in a table of their own.
local deep = { f = false }
for i = 2, 96 do
	deep = { f = false, z = 0, s = "", e = {}, list = { false, 0, "", {} },
		numbers = { [0] = false, [2] = 0, [-1] = "", [1.5] = {} }, next = deep }
end
weather = {
	rain = false, wind = 0, sky = "", clouds = {},
	list = { false, true, false }, holes = { false, nil, 0 },
	numbers = { [0] = false, [-7] = 0, [1.5] = "", [2^53] = {}, [1e300] = true, [-1e-300] = "tiny" },
	[true] = false, [false] = {}, [""] = false, ["1"] = 0, [1] = "one", ["end"] = "", ["a b"] = {},
	text = "line\nbreak, \"quoted\", back\\slash, \0zero and \255",
	odd = { 1/0, -1/0, 0/0, 1e-300, -2.5, 12345678.901234567, 2^53 + 2, -0.1 },
	deep = deep,
}
world = {
	post = { name = "post", definition = "stone_post", x = 12, y = -1.5, angle = 0 },
	gate = { definition = "wood_plank", x = 14, y = -3.25, angle = 0, strength = 0, owner = 0, startNumber = 0 },
	box = { name = "box", definition = "wood_box", x = 20, y = -1.15, angle = 0.5, strength = 3.5, owner = -1, startNumber = 7 },
	wheel = { definition = "wheel", x = 24, y = -1.34 },
	slider = { definition = "light_box", x = 24, y = -4 },
	lift = { definition = "light_plank", x = 27, y = -3 },
	{ definition = "stone_box", x = 17, y = -1.15 },
}
joints = {
	hinge = { name = "hinge", type = 3, end1 = "post", end2 = "gate", x1 = 0, y1 = -1.5, x2 = 0, y2 = 0,
		motor = false, motorSpeed = 0, maxTorque = 0, limit = false, lowerLimit = 0, upperLimit = 0,
		backAndForth = false, collideConnected = false },
	turner = { type = 3, end1 = "box", end2 = "wheel", x1 = 0.5, y1 = 0, motor = true, motorSpeed = -1,
		maxTorque = 400, limit = true, lowerLimit = -1.25, upperLimit = 0.5, backAndForth = true, collideConnected = true },
	rod = { name = "rod", type = 1, end1 = "post", end2 = "slider", coordType = 2, x1 = 0, y1 = 0.25, x2 = 0, y2 = -1,
		frequency = 0, dampingRatio = 0, collideConnected = false },
	spring = { type = 1, end1 = "gate", end2 = "box", coordType = 0, frequency = 4, dampingRatio = 1, collideConnected = true },
	keel = { name = "keel", type = 4, end1 = "wheel", end2 = "slider", x1 = 0, y1 = 0, worldAxisX = 0, worldAxisY = 1,
		motor = false, limit = false, backAndForth = false, lowerLimit = 0, upperLimit = 0 },
	elevator = { type = 4, end1 = "post", end2 = "lift", x1 = 0, y1 = -1.5, worldAxisX = 1, worldAxisY = 0,
		motor = true, limit = true, backAndForth = true, lowerLimit = -4, upperLimit = 0, motorSpeed = -0.5, maxTorque = 500 },
	weld = { type = 2, end1 = "gate", end2 = "lift", x1 = 2, y1 = 0, x2 = -2, y2 = 0, collideConnected = false },
	{ type = 2, end1 = 1, end2 = "box" },
}
)";
	const std::string first = roundTrip([&] { startOfTheDayStill(level); });
	const std::string authored = dumpOfText(level);

	// The first save holds what the level gave: the tables the demo keeps, whole, and
	// the joints' own values (their anchors and a slide's limits are the world's).
	const std::map<std::string, std::string> savedLines = linesOf(first);
	std::string kept;
	std::string joints;
	for (const auto& [path, value] : linesOf(authored))
	{
		const bool keptKey = path.rfind("[\"world\"]", 0) != 0 && path.rfind("[\"joints\"]", 0) != 0;
		const bool namedJoint = path.rfind("[\"joints\"][\"", 0) == 0 && !fromTheWorld(path);
		if (keptKey || namedJoint)
		{
			const auto saved = savedLines.find(path);
			if (saved == savedLines.end() || saved->second != value)
				(keptKey ? kept : joints) += path + " " + value + "\n";
		}
	}
	EXPECT_TRUE(kept.empty()) << "the kept keys' values the first save lost:\n" << kept;
	EXPECT_TRUE(joints.empty()) << "the joints' values the first save lost:\n" << joints;
}

// Levels made at random from what a level holds: the first save holds every field the
// level gives, as the game keeps it, and nothing beyond what the game writes for it
// (FirstSave); saved again, it is the same level. ZO_SAVED_LEVEL_SEED picks another
// seed, to try more of them.
TEST_F(DemoSavedLevelRoundTrip, LevelsMadeAtRandomComeBackAsEscapeSavedThem)
{
	const char* given = std::getenv("ZO_SAVED_LEVEL_SEED");
	const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : 20261216u;
	std::cout << "Levels made at random from the seed " << seed << " (ZO_SAVED_LEVEL_SEED)\n";
	LevelMaker maker(seed);
	for (int i = 0; i < 24; ++i)
	{
		const std::string level = maker.level();
		SCOPED_TRACE("level " + std::to_string(i) + " of the seed " + std::to_string(seed) + ":\n" + level);
		app.reset();
		const std::string first = roundTrip([&] { startOfTheDayStill(level); });
		// The level itself was saved, every block of it.
		for (const std::string& name : maker.blocks())
			EXPECT_NE(std::string::npos, first.find("[\"world\"][\"" + name + "\"]")) << name;
		// Field by field, as the level was made.
		const std::string lines = FirstSave(dumpOfText(level), definitionStrengths()).differences(first);
		EXPECT_TRUE(lines.empty()) << "the first save (- expected, + saved):\n" << lines;
		if (HasFailure())
			break;
	}
}

TEST_F(DemoSavedLevelRoundTrip, TheShippedLevelsComeBackAsEscapeSavedThemAtTheirStart)
{
	for (int index : {1, 2})
	{
		SCOPED_TRACE("level " + std::to_string(index));
		app.reset();
		roundTrip([&] { startStill(index); });
	}
}

// A level saved while it moves: its lift has slid up from where it was made, a hinge's
// motor presses a heavy gate against its limit, and a weld swings on a pin. Saved again
// from row 3 before the world steps, it is the same level, every joint's anchors with it.
TEST_F(DemoSavedLevelRoundTrip, ALevelSavedWhileItMovesComesBackAsEscapeSavedIt)
{
	const std::string level = R"(
world = {
	shaft = { definition = "stone_post", x = 12, y = -1.5 },
	lift = { definition = "light_plank", x = 12, y = -3.25 },
	post = { definition = "stone_post", x = 18, y = -1.5 },
	gate = { definition = "stone_plank", x = 20, y = -3.25 },
	beam = { definition = "stone_beam", x = 26, y = -9 },
	arm = { definition = "wood_box", x = 27.5, y = -8.75 },
	load = { definition = "stone_box", x = 27.5, y = -6.75 },
}
joints = {
	lift = { type = 4, end1 = "shaft", end2 = "lift", y1 = -1.75, worldAxisY = 1, lowerLimit = -4, upperLimit = 0,
		motorSpeed = -0.5, maxTorque = 500 },
	hinge = { type = 3, end1 = "post", end2 = "gate", y1 = -1.5, motor = true, motorSpeed = -1, maxTorque = 5000,
		limit = true, lowerLimit = -0.5, upperLimit = 0 },
	pin = { type = 3, end1 = "beam", end2 = "arm", y1 = 0.25 },
	weld = { type = 2, end1 = "arm", end2 = "load", y1 = 1, y2 = -1 },
}
)";
	roundTrip([&] {
		startOfTheDayStill(level);
		frames(45);
	});
}

// The gate of levels.md's example level, saved with Escape on its way up, at its lower
// limit, on its way down and at its upper limit, each time from the level the save
// before it made, played from row 3: each comes back with the range its author wrote,
// in the world, and swings over all of it.
TEST_F(DemoSavedLevelRoundTrip, AHingeSavedMidSwingKeepsItsRange)
{
	const std::string level = gametest::exampleLevel(gametest::authorsReference());
	const std::vector<std::string> limits = gametest::said(level, "hinge = \\{[^}]*lowerLimit = " + gametest::FIGURE
		+ ", upperLimit = " + gametest::FIGURE);
	ASSERT_EQ(2u, limits.size()) << "the example's hinge";
	const float lower = gametest::number(limits[0]);
	const float upper = gametest::number(limits[1]);
	ASSERT_LT(lower + 0.2f, upper);
	startOfTheDayStill(level);
	expectRange("gate", lower, upper);

	struct Save { const char* when; std::function<bool(float)> reached; };
	// The motor first lifts the gate, towards the lower limit, from every start: the
	// mirror keeps the speed the author gave it.
	const Save saves[] = {
		{"on its way up", [&](float angle) { return angle <= lower + 0.55f * (upper - lower); }},
		{"at its lower limit", [&](float angle) { return angle <= lower + 0.005f; }},
		{"on its way down", [&](float angle) { return angle >= lower + 0.15f * (upper - lower); }},
		{"at its upper limit", [&](float angle) { return angle >= upper - 0.005f; }},
	};
	for (const Save& save : saves)
	{
		SCOPED_TRACE(save.when);
		ASSERT_NE(nullptr, hingeOf("gate"));
		int frame = 0;
		while (frame < 300 && !save.reached(swung(*hingeOf("gate"))))
		{
			frames(1);
			++frame;
		}
		ASSERT_LT(frame, 300) << "the gate did not get there";
		const std::string mirror = dumpOf("objects.joints.hinge");
		escape();
		expectSame(mirror, dumpOf("objects.joints.hinge"), false, "the hinge's mirror after the save");
		chooseStill(3);
		EXPECT_TRUE(isTrue("settings.level == 3"));
		expectRange("gate", lower, upper);
	}

	// The last one played on: the gate goes up to its lower limit and down to its upper.
	ASSERT_NE(nullptr, hingeOf("gate"));
	float highest = upper;
	float lowest = lower;
	for (int frame = 0; frame < 150; ++frame)
	{
		frames(1);
		highest = std::min(highest, swung(*hingeOf("gate")));
		lowest = std::max(lowest, swung(*hingeOf("gate")));
	}
	EXPECT_NEAR(lower, highest, 0.02f);
	EXPECT_NEAR(upper, lowest, 0.02f);
}

// The keel of level 2, the slide that keeps the light box upright on the wheel, has no
// motor and no limit: played from the saved level, it slides as freely as in level 2.
TEST_F(DemoSavedLevelRoundTrip, LevelTwosKeelSlidesFreeFromTheSavedLevel)
{
	struct Case { const char* name; std::function<void()> play; };
	const Case cases[] = {
		{"level 2", [&] { startStill(2); }},
		{"saved, from row 3", [&] { startStill(2); pressStill(framework::App::KEY_ESCAPE); chooseStill(3); }},
		{"saved, from row 3 at the next start", [&] { app.reset(); start(); still(); still(); chooseStill(3); }},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		c.play();
		const b2Body* passenger = host()->getBody("passenger");
		ASSERT_NE(nullptr, passenger);
		ASSERT_NE(nullptr, passenger->GetJointList());
		const b2Joint* joint = passenger->GetJointList()->joint;
		ASSERT_EQ(e_prismaticJoint, joint->GetType());
		const auto* keel = static_cast<const b2PrismaticJoint*>(joint);
		EXPECT_FALSE(keel->IsMotorEnabled());
		EXPECT_FALSE(keel->IsLimitEnabled());
		EXPECT_TRUE(isTrue("objects.joints.keel.motor == false and objects.joints.keel.limit == false "
			"and objects.joints.keel.backAndForth == false"));
	}
}

// A level whose tables the settings cannot hold is not saved at all: the screen says
// so, and the file and the level kept before stay as they were, in the settings of
// this run and on the disk.
TEST_F(DemoSavedLevelRoundTrip, ALevelTheSettingsCannotHoldIsNotSavedAtAll)
{
	const std::string world = "world = { box = { definition = 'wood_box', x = 20, y = -1.15 } }\n";
	struct Case { const char* name; const char* tables; };
	const Case cases[] = {
		{"a table that holds itself", "weather = { rain = false }\nweather.again = { weather }\n"},
		// Written out, the text would hold 2^40 copies of the innermost table.
		{"tables shared forty times over", "local t = { false }\nfor i = 1, 40 do t = { a = t, b = t } end\nweather = t\n"},
		// One deeper than the settings hold: the level's file alone could.
		{"tables nested 99 deep", "local t = { false }\nfor i = 2, 98 do t = { next = t } end\nweather = { t }\n"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		app.reset();
		const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
		testsupport::LoopbackHttpServer server;
		server.route("/day", testsupport::LoopbackHttpServer::ok(
			"url," + server.url("/level.lua") + ",today,T,seconds-to-next,3600,error,0"));
		server.route("/level.lua",
			testsupport::LoopbackHttpServer::ok(gametest::encrypted(contentKey, world + c.tables)));
		const gametest::LevelServerNamed named(server.url("/day"));
		removeSavedCopies();
		startStill(1);
		host()->joinLoads(false);
		still();
		chooseStill(1);
		const std::string kept = escape();
		const std::string file = folder.read("docs/edited_level.lua");

		chooseStill(4);
		host()->joinLoads(false);
		still();
		ASSERT_NE(nullptr, host()->getBody("box")) << "the level of the day was not built";
		recordDrawnTexts();
		pressStill(framework::App::KEY_ESCAPE);
		EXPECT_NE(std::string::npos, nextFrameTexts().find("LEVEL_NOT_SAVED")) << "\"The level could not be saved\" is not shown";
		EXPECT_EQ(file, folder.read("docs/edited_level.lua"));
		expectSame(kept, dumpOf("settings.savedLevel"), false, "the level kept in the settings");
		expectSame(kept, savedLevelOnDisk(), false, "the level kept in the settings on the disk");
	}
}

// When the file cannot be written, the settings, saved with the level a moment before,
// go back to the level kept before: on the disk too, so that the next start plays the
// level the file holds.
TEST_F(DemoSavedLevelRoundTrip, ALevelWhoseFileCannotBeWrittenIsNotKeptEither)
{
	startStill(1);
	const std::string kept = escape();
	std::filesystem::remove(docs() + "edited_level.lua");
	std::filesystem::create_directory(docs() + "edited_level.lua");
	chooseStill(2);
	recordDrawnTexts();
	pressStill(framework::App::KEY_ESCAPE);
	EXPECT_NE(std::string::npos, nextFrameTexts().find("LEVEL_NOT_SAVED")) << "\"The level could not be saved\" is not shown";
	expectSame(kept, dumpOf("settings.savedLevel"), false, "the level kept in the settings");
	expectSame(kept, savedLevelOnDisk(), false, "the level kept in the settings on the disk");
}
