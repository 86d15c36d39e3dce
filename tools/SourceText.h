#ifndef DATATOOL_SOURCETEXT_H
#define DATATOOL_SOURCETEXT_H

#include <string>
#include <vector>

namespace datatool
{

/**
 * A plain source file of the data tool (sheet layout, font description, text
 * source) as numbered lines: blank lines and lines whose first visible
 * character is '#' are left out, the rest trimmed of surrounding white space.
 */
class SourceText
{
public:
	struct Line
	{
		int number;
		std::string text;
	};

	/** Reads the file; throws lang::Exception when it cannot. */
	explicit SourceText(const std::string& path);

	const std::string& path() const { return m_path; }
	const std::vector<Line>& lines() const { return m_lines; }

	/** Throws lang::Exception "{path}:{line}: {message}". */
	[[noreturn]] void fail(const Line& line, const std::string& message) const;

	/** The line's words, split at white space. */
	static std::vector<std::string> words(const Line& line);

	/** A whole decimal number in [min, max]; anything else fails naming what. */
	int number(const Line& line, const std::string& word, int min, int max, const char* what) const;

	/** Six hexadecimal digits RRGGBB as 0xFFRRGGBB; anything else fails. */
	unsigned colour(const Line& line, const std::string& word) const;

	/** A name for a file written beside the output: no folders, not empty. */
	const std::string& plainFileName(const Line& line, const std::string& word) const;

	static std::string trim(const std::string& text);

private:
	std::string m_path;
	std::vector<Line> m_lines;
};

} // datatool

#endif
