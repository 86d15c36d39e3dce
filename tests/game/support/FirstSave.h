#ifndef ZO_TESTS_GAME_FIRSTSAVE_H
#define ZO_TESTS_GAME_FIRSTSAVE_H

#include "LevelDump.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace gametest
{

/**
 * What the first save of a level the LevelMaker made holds, before the world has stepped,
 * field by field, from the level: every field the level gives, as the game reads and
 * keeps it, and the fields the game writes beyond it. Each of them:
 * - a kept key (theme, counts, ...) as levelDescription takes it: a table whole; theme
 *   as text, every byte of it, a number as the scripts write it ("%.6g" of its float);
 *   physicsToWorld as a number, a number's text as that number, in a float;
 *   doNotWaitForMovingObjects as a boolean; one of another kind not at all;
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

} // namespace gametest

#endif
