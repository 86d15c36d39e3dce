/*
 * Parses sections of identifiers and texts, then writes them as one chunk with a text list per
 * language. The first pass collects the sections and checks their lines; the second compares each
 * section with the first, whose identifiers set the order of the texts. Output is written only
 * after both passes succeed.
 */
#include <TextBuilder.h>
#include <ChunkWriter.h>
#include <Files.h>
#include <SourceText.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <map>
#include <vector>

namespace datatool
{

namespace
{

// Every text, identifier and code is a UTF field with an s16 byte count; counts are s16 too.
const size_t MAX_UTF = 32767;

// The ids keep the order of the source, which the sorted map loses; the header lets faults found
// after reading still name a line.
struct Section
{
	std::string code;
	SourceText::Line header;
	std::vector<std::string> ids;
	std::map<std::string, std::string> texts;
};

std::string unescape(const SourceText& source, const SourceText::Line& line, const std::string& text)
{
	std::string result;
	for (size_t i = 0; i < text.size(); ++i)
	{
		if (text[i] != '\\')
		{
			result += text[i];
			continue;
		}
		const char next = i + 1 < text.size() ? text[i + 1] : '\0';
		if (next == 'n')
			result += '\n';
		else if (next == '\\')
			result += '\\';
		else
			source.fail(line, "only \\n and \\\\ may follow a backslash");
		// Skips the escaped character, so two backslashes followed by n give a backslash and an n,
		// not a new line.
		++i;
	}
	return result;
}

void checkLength(const SourceText& source, const SourceText::Line& line, const std::string& text)
{
	if (text.size() > MAX_UTF)
		source.fail(line, "text is longer than 32767 bytes");
}

} // namespace

void TextBuilder::build(const std::string& sourcePath, const std::string& outPath)
{
	const SourceText source(sourcePath);
	std::vector<Section> sections;
	for (const SourceText::Line& line : source.lines())
	{
		const std::string& text = line.text;
		if (text[0] == '[')
		{
			// For a lone "[" the start equals the length, so substr gives an empty string and the
			// check below fails it.
			const std::string code = SourceText::trim(text.substr(1, text.size() - 2));
			if (text.back() != ']' || code.empty() || code.find_first_of(" \t") != std::string::npos)
				source.fail(line, "a section header is [LANGUAGE]");
			for (const Section& s : sections)
			{
				if (s.code == code)
					source.fail(line, "language " + code + " has two sections");
			}
			checkLength(source, line, code);
			sections.push_back(Section{code, line, {}, {}});
			continue;
		}
		// The first equals sign divides: A = b = c gives the identifier A and the text "b = c".
		const size_t equals = text.find('=');
		if (equals == std::string::npos)
			source.fail(line, "expected \"ID = text\" or [LANGUAGE]");
		if (sections.empty())
			source.fail(line, "a text before the first [LANGUAGE]");
		const std::string id = SourceText::trim(text.substr(0, equals));
		if (id.empty() || id.find_first_of(" \t") != std::string::npos)
			source.fail(line, "an identifier is one word");
		checkLength(source, line, id);
		Section& section = sections.back();
		// Trimmed before unescaping, so a new line written as \n at the end of a text survives.
		if (!section.texts.emplace(id, unescape(source, line, SourceText::trim(text.substr(equals + 1)))).second)
			source.fail(line, id + " is given twice in " + section.code);
		checkLength(source, line, section.texts[id]);
		section.ids.push_back(id);
	}
	if (sections.empty() || sections[0].ids.empty())
		lang::throwError<lang::Exception>(lang::Format("{0}: no texts", sourcePath.c_str()));
	if (sections.size() > MAX_UTF || sections[0].ids.size() > MAX_UTF)
		lang::throwError<lang::Exception>(lang::Format("{0}: too many texts", sourcePath.c_str()));

	const std::vector<std::string>& ids = sections[0].ids;
	std::vector<chunk::Language> languages;
	for (const Section& section : sections)
	{
		chunk::Language language{section.code, {}};
		for (const std::string& id : ids)
		{
			const auto text = section.texts.find(id);
			if (text == section.texts.end())
				source.fail(section.header, section.code + " lacks " + id);
			language.texts.push_back(text->second);
		}
		// Identifiers are unique within a section and those of the first were all found, so a
		// different count can only mean extra ones, such as 3 against 2.
		if (section.ids.size() != ids.size())
			source.fail(section.header, section.code + " has texts that " + sections[0].code + " lacks");
		languages.push_back(language);
	}
	Files::write(outPath, chunk::textFile(ids, languages));
}

} // datatool
