/*
 * Reads language codes and translated texts from one data file, in a chunked or a headerless
 * layout, and keeps one text group per loaded language. loadLocaleCodes must run first, because a
 * language's position in the code list decides which group in the file belongs to it.
 * loadTextGroup then opens the file again and reads that group, and getTextGroup hands out what is
 * loaded.
 */
#include <game/TextGroupSet.h>
#include "ChunkReader.h"
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Format.h>

namespace game
{

namespace
{

const char* const ALL = "ALL";

} // namespace

TextGroupSet::TextGroupSet(const lang::String& fileName) :
	m_fileName(fileName)
{
}

TextGroupSet::~TextGroupSet()
{
}

int TextGroupSet::indexOf(const lang::String& language) const
{
	for (int i = 0; i < m_localeCodes.size(); ++i)
	{
		if (m_localeCodes[i] == language)
			return i;
	}
	// Callers treat -1 as a language the file does not have and throw.
	return -1;
}

lang::Array<lang::String> TextGroupSet::readStrings(ChunkReader& reader, int count)
{
	lang::Array<lang::String> strings;
	for (int i = 0; i < count; ++i)
		strings.add(reader.in().readUTF());
	return strings;
}

void TextGroupSet::loadLocaleCodes()
{
	ChunkReader reader(m_fileName);
	io::DataInputStream& in = reader.in();
	if (!reader.readContainer(ChunkReader::LENGTH_SIGNED))
	{
		// These two reads only move past the fields in front of the code count.
		in.readByte();
		in.readInt();	// the code block's length, which the codes themselves end
		const int count = in.readChar();
		m_localeCodes = readStrings(reader, count);
		return;
	}
	while (reader.findChunk(ChunkReader::TAG_TEXT))
	{
		if (in.readShort() != 1)
			continue;
		// The sub-chunks run to the end of the file, not of the TEXT chunk.
		while (reader.available() > 0)
		{
			uint32_t tag = 0;
			int size = 0;
			reader.readChunkHeader(&tag, &size);
			if (tag == ChunkReader::TAG_LDAT)
				m_localeCodes = readStrings(reader, in.readShort());
			else
				reader.skip(size);
		}
	}
}

TextGroup* TextGroupSet::loadTextGroup(const lang::String& language)
{
	if (language == ALL)
	{
		// Each load reads the file again; the list itself does not change meanwhile.
		for (int i = 0; i < m_localeCodes.size(); ++i)
			loadTextGroup(lang::String(m_localeCodes[i]));
		// Loading all languages returns the group of the first code, or null if the code list is
		// empty.
		return m_localeCodes.size() > 0 ? m_textGroups.get(m_localeCodes[0]).ptr() : nullptr;
	}
	const int index = indexOf(language);
	if (index < 0)
		lang::throwError<lang::Exception>(lang::Format(
			"Trying to load TextGroup for language not present in data file. Language: \"{0}\"", language));

	ChunkReader reader(m_fileName);
	if (reader.readContainer(ChunkReader::LENGTH_SIGNED))
		return readChunkLayout(reader, index, language);
	return readHeaderlessLayout(reader, index, language);
}

TextGroup* TextGroupSet::readChunkLayout(ChunkReader& reader, int index, const lang::String& language)
{
	io::DataInputStream& in = reader.in();
	while (reader.findChunk(ChunkReader::TAG_TEXT))
	{
		if (in.readShort() != 1)
			continue;
		lang::Array<lang::String> ids;
		// Groups carry no language name and are matched by order: for index 1 the first TXGP chunk
		// is skipped by its size and the second is read.
		int groupIndex = 0;
		while (reader.available() > 0)
		{
			uint32_t tag = 0;
			int size = 0;
			reader.readChunkHeader(&tag, &size);
			if (tag == ChunkReader::TAG_LIDS)
			{
				ids = readStrings(reader, in.readShort());
			}
			else if (tag == ChunkReader::TAG_TXGP)
			{
				// A group holds bare texts, so without the ids read earlier there is nothing to
				// pair them with.
				if (ids.size() == 0)
					lang::throwError<io::IOException>(
						lang::Format("Missing LIDS chunk before TXGP chunk in file {0}", m_fileName));
				if (groupIndex == index)
					return readGroup(reader, ids, language);
				reader.skip(size);
				++groupIndex;
			}
			else
			{
				reader.skip(size);
			}
		}
	}
	// Reached when the file ends before the wanted group; nothing has been stored then.
	return nullptr;
}

TextGroup* TextGroupSet::readHeaderlessLayout(ChunkReader& reader, int index, const lang::String& language)
{
	io::DataInputStream& in = reader.in();
	in.readByte();
	// The language codes are already known from loadLocaleCodes, so their block is passed over by
	// its length.
	reader.skip(in.readInt());
	const lang::Array<lang::String> ids = readStrings(reader, in.readShort());
	// One s32 offset per language; the checked skip refuses an index past the table's data.
	reader.skip(4 * index);
	// The offset counts from the end of its own table entry. For index 2, 8 bytes are skipped, the
	// third offset is read, and the skip starts right after it.
	reader.skip(in.readInt());
	return readGroup(reader, ids, language);
}

TextGroup* TextGroupSet::readGroup(ChunkReader& reader, const lang::Array<lang::String>& ids,
	const lang::String& language)
{
	lang::Ptr<TextGroup> group = new TextGroup();
	// The file must hold exactly one text per id, in the same order as the ids.
	for (int i = 0; i < ids.size(); ++i)
		group->set(ids[i], reader.in().readUTF());
	// Loading a language again replaces its earlier group.
	m_textGroups[language] = group;
	return group;
}

void TextGroupSet::releaseTextGroup(const lang::String& language)
{
	if (language == ALL)
	{
		m_textGroups.clear();
		return;
	}
	// A known language that is not loaded passes this check; only an unknown code throws.
	if (indexOf(language) < 0)
		lang::throwError<lang::Exception>(lang::Format(
			"Trying to release TextGroup for language not present in data file. Language: \"{0}\"", language));
	m_textGroups.remove(language);
}

TextGroup* TextGroupSet::getTextGroup(const lang::String& language) const
{
	if (indexOf(language) < 0)
		lang::throwError<lang::Exception>(lang::Format(
			"Trying to get TextGroup for language not present in data file. Language: \"{0}\"", language));
	// The code exists in the file, but its group may not have been loaded or may have been
	// released, which gets its own message.
	TextGroup* group = m_textGroups.get(language);
	if (!group)
		lang::throwError<lang::Exception>(lang::Format(
			"Trying to get TextGroup for language which is not loaded. Language: \"{0}\"", language));
	return group;
}

} // game
