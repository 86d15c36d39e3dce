#ifndef GAME_TEXTGROUP_H
#define GAME_TEXTGROUP_H

#include <lang/HashTable.h>
#include <lang/Object.h>
#include <lang/String.h>

namespace game
{

/** The texts of one language by identifier. */
class TextGroup : public lang::Object
{
public:
	TextGroup();
	~TextGroup() override;

	/**
	 * The text of id. An id the group lacks is entered with itself as its
	 * text, and later lookups find it. The text is returned by value: a
	 * reference into the table would not survive the table's next growth.
	 */
	lang::String get(const lang::String& id) const;

	/** Stores text under id, replacing an earlier text; the set's reader fills groups with it. */
	void set(const lang::String& id, const lang::String& text);

	int size() const { return m_texts.size(); }

private:
	mutable lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> > m_texts;

	TextGroup(const TextGroup&) = delete;
	TextGroup& operator=(const TextGroup&) = delete;
};

} // game

#endif
