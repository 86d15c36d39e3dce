/*
 * Maps text ids to texts; looking up an unknown id stores and returns the id itself as its text.
 */
#include <game/TextGroup.h>

namespace game
{

TextGroup::TextGroup()
{
}

TextGroup::~TextGroup()
{
}

lang::String TextGroup::get(const lang::String& id) const
{
	const lang::String* text = m_texts.find(id);
	if (text)
		return *text;
	m_texts[id] = id;
	return id;
}

void TextGroup::set(const lang::String& id, const lang::String& text)
{
	m_texts[id] = text;
}

} // game
