#ifndef ZO_TESTS_GAME_LEVELDUMP_H
#define ZO_TESTS_GAME_LEVELDUMP_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace gametest
{

// A table as lines "path<TAB>value", sorted, each string written on one line with
// Lua's escapes, each number with every digit: two tables are equal when their
// lines are, false and nil, "1" and 1, an empty table and none reading apart.
inline const char* const s_dumpFunction =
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
inline bool fromTheWorld(const std::string& path)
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

inline std::map<std::string, std::string> linesOf(const std::string& dump)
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
inline std::string differences(const std::string& expected, const std::string& found, bool nearly)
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

/** A number of a dump: its text as a double. */
inline double numberIn(const std::string& value)
{
	return std::strtod(value.c_str(), nullptr);
}

/** A number as a dump writes it. */
inline std::string dumped(double value)
{
	if (value != value)
		return "nan";
	char text[40];
	std::snprintf(text, sizeof(text), "%.17g", value);
	return text;
}

/** A number of a dump as the game keeps it, in a float. */
inline std::string asFloat(const std::string& value)
{
	return value == "nan" ? value : dumped(static_cast<float>(numberIn(value)));
}

/** Whether a value of a dump, not a table's, is a number. */
inline bool isNumberValue(const std::string& value)
{
	return value.front() != '"' && value.rfind("boolean ", 0) != 0 && value != "{}";
}

/** A text as a dump writes it, for texts without escapes. */
inline std::string quotedText(const std::string& text)
{
	return "\"" + text + "\"";
}

/**
 * The lines of a dump under prefix, as the entries of that table: each entry by its
 * name, a key of text as its text and a number key as its digits (as the demo names the
 * objects of a list), then each of its keys with its value.
 */
inline std::map<std::string, std::map<std::string, std::string>> entriesAt(
	const std::map<std::string, std::string>& lines, const std::string& prefix)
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
inline std::string valueOr(
	const std::map<std::string, std::string>& fields, const char* key, const std::string& otherwise)
{
	const auto field = fields.find(key);
	return field == fields.end() ? otherwise : field->second;
}

} // namespace gametest

#endif
