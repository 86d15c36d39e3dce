#ifndef ZO_TESTS_GAME_AUTHORSREFERENCE_H
#define ZO_TESTS_GAME_AUTHORSREFERENCE_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace gametest
{

/** A file of the source tree, such as "docs/levels.md": its text. */
inline std::string sourceFile(const char* name)
{
	// ZO_TEST_DATA_DIR names tests/game/data of the source tree, a folder the game's tests
	// do not need.
	const std::filesystem::path top = std::filesystem::path(ZO_TEST_DATA_DIR).parent_path().parent_path().parent_path();
	std::ifstream in(top / name);
	return {std::istreambuf_iterator<char>(in), {}};
}

/** The level author's reference, docs/levels.md. */
inline std::string authorsReference()
{
	return sourceFile("docs/levels.md");
}

/** The text of the reference's example level, or empty where it has none. */
inline std::string exampleLevel(const std::string& reference)
{
	const size_t section = reference.find("\n## An example level\n");
	const std::string fence = "```lua\n";
	const size_t begin = section == std::string::npos ? section : reference.find(fence, section);
	const size_t end = begin == std::string::npos ? begin : reference.find("```\n", begin + fence.size());
	return end == std::string::npos ? "" : reference.substr(begin + fence.size(), end - begin - fence.size());
}

/** A figure as the page writes it, in Lua's writing: the page's minus is "−". */
inline std::string inLua(std::string figure)
{
	const std::string minus = "−";
	for (size_t at = figure.find(minus); at != std::string::npos; at = figure.find(minus))
		figure.replace(at, minus.size(), "-");
	return figure;
}

/** A figure of the page as a number. */
inline float number(const std::string& figure)
{
	return std::stof(inLua(figure));
}

/** A figure in a pattern of the page's words: a number, its minus written either way. */
inline const std::string FIGURE = "((?:−|-)?[0-9]+(?:\\.[0-9]+)?)";

/** What the groups of pattern capture where text first says it; nothing where it does not. */
inline std::vector<std::string> said(const std::string& text, const std::string& pattern)
{
	std::smatch match;
	std::vector<std::string> groups;
	if (std::regex_search(text, match, std::regex(pattern)))
	{
		for (size_t i = 1; i < match.size(); ++i)
			groups.push_back(match[i]);
	}
	return groups;
}

} // namespace gametest

#endif
