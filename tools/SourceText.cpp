/*
 * Reads a text source into numbered lines and gives the builders checked conversions for the words
 * on them. The constructor filters the lines once; the parsing methods then take a Line so that
 * fail can report its place. fail throws, so code after a call to it is not reached.
 */
#include <SourceText.h>
#include <Files.h>
#include <lang/Character.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <sstream>

namespace datatool
{

SourceText::SourceText(const std::string& path) :
	m_path(path)
{
	const std::string bytes = Files::read(path);
	std::istringstream in(bytes);
	std::string raw;
	int number = 0;
	while (std::getline(in, raw))
	{
		// Counted before the filter, so the numbers still match the file when comments and blank
		// lines are dropped.
		++number;
		const std::string text = trim(raw);
		if (!text.empty() && text[0] != '#')
			m_lines.push_back(Line{number, text});
	}
}

void SourceText::fail(const Line& line, const std::string& message) const
{
	lang::throwError<lang::Exception>(lang::Format("{0}:{1}: {2}", m_path.c_str(), line.number, message.c_str()));
}

std::vector<std::string> SourceText::words(const Line& line)
{
	std::vector<std::string> result;
	std::istringstream in(line.text);
	std::string word;
	while (in >> word)
		result.push_back(word);
	return result;
}

int SourceText::number(const Line& line, const std::string& word, int min, int max, const char* what) const
{
	// A lone "-" is not skipped as a sign; it reaches the digit check and fails there.
	size_t i = word.size() > 1 && word[0] == '-' ? 1 : 0;
	long value = 0;
	// Six digits at most keep value below 1000000, so it cannot overflow before the range check.
	bool valid = i < word.size() && word.size() - i <= 6;
	for (; valid && i < word.size(); ++i)
	{
		valid = lang::Character::isDigit(word[i]);
		value = value * 10 + (word[i] - '0');
	}
	if (word[0] == '-')
		value = -value;
	if (!valid || value < min || value > max)
		fail(line, std::string(what) + " must be a whole number from " + std::to_string(min) + " to " +
			std::to_string(max) + ", not \"" + word + "\"");
	return static_cast<int>(value);
}

unsigned SourceText::colour(const Line& line, const std::string& word) const
{
	unsigned value = 0;
	bool valid = word.size() == 6;
	for (size_t i = 0; valid && i < word.size(); ++i)
	{
		const int digit = lang::Character::hexDigitValue(word[i]);
		valid = digit >= 0;
		// For 102030 this builds 0x102030, and the return adds full alpha: 0xFF102030.
		value = value << 4 | static_cast<unsigned>(digit);
	}
	if (!valid)
		fail(line, "a colour is six hexadecimal digits RRGGBB, not \"" + word + "\"");
	return 0xFF000000u | value;
}

const std::string& SourceText::plainFileName(const Line& line, const std::string& word) const
{
	if (word.empty() || word.find('/') != std::string::npos || word == "." || word == "..")
		fail(line, "\"" + word + "\" must be a plain file name without folders");
	// Returns the caller's own string by reference, so word must outlive the use of the result.
	return word;
}

std::string SourceText::trim(const std::string& text)
{
	const char* const space = " \t\r\n";
	const size_t first = text.find_first_not_of(space);
	if (first == std::string::npos)
		return std::string();
	return text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // datatool
