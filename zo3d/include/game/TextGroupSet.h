#ifndef GAME_TEXTGROUPSET_H
#define GAME_TEXTGROUPSET_H

#include <game/TextGroup.h>
#include <lang/Array.h>
#include <lang/HashTable.h>
#include <lang/Ptr.h>

namespace game
{

class ChunkReader;

/**
 * One localisation file: its language codes and the languages loaded from
 * it, each a TextGroup. Every load reads the file again. Both the chunk
 * layout (TEXT with LDAT, LIDS and TXGP) and the older headerless layout
 * are read. Codes compare byte for byte, case included.
 */
class TextGroupSet : public lang::Object
{
public:
	/** Records the file name; reads nothing. */
	explicit TextGroupSet(const lang::String& fileName);
	~TextGroupSet() override;

	/** Reads the language codes (chunk layout: the last LDAT wins; none keeps the list). */
	void loadLocaleCodes();

	/**
	 * Loads one language, replacing a group loaded under its code, and
	 * returns it; null when the file holds no texts for it. "ALL" loads every
	 * listed language and returns the group of the first one.
	 */
	TextGroup* loadTextGroup(const lang::String& language);

	/** Drops one loaded language, or all of them for "ALL". */
	void releaseTextGroup(const lang::String& language);

	/** The loaded group of the code; throws when the code is not listed or not loaded. */
	TextGroup* getTextGroup(const lang::String& language) const;

	const lang::Array<lang::String>& getLocaleCodes() const { return m_localeCodes; }
	const lang::String& getFileName() const { return m_fileName; }

private:
	lang::Array<lang::String>	m_localeCodes;
	lang::Hashtable<lang::String, lang::Ptr<TextGroup>, lang::Hash<lang::String> >	m_textGroups;
	lang::String				m_fileName;

	int indexOf(const lang::String& language) const;
	static lang::Array<lang::String> readStrings(ChunkReader& reader, int count);
	TextGroup* readGroup(ChunkReader& reader, const lang::Array<lang::String>& ids, const lang::String& language);
	TextGroup* readChunkLayout(ChunkReader& reader, int index, const lang::String& language);
	TextGroup* readHeaderlessLayout(ChunkReader& reader, int index, const lang::String& language);

	TextGroupSet(const TextGroupSet&) = delete;
	TextGroupSet& operator=(const TextGroupSet&) = delete;
};

} // game

#endif
