/*
 * Keeps sprites in the order they were added and finds the first living one of an id without
 * walking the list. Each slot gets a serial that rises with every add, and m_ids holds where the
 * chain of an id's serials starts and ends. A removal only marks its slot: iterators step over
 * marked slots, and closeGaps() drops them before an index is used or once they outnumber the
 * living.
 */
#include <ThemeSpriteList.h>

#include <algorithm>

const ThemeSprite& ThemeSpriteList::Iterator::operator*() const
{
	return m_slot->sprite;
}

ThemeSpriteList::Iterator& ThemeSpriteList::Iterator::operator++()
{
	++m_slot;
	settle();
	return *this;
}

ThemeSpriteList::Iterator::Iterator(const Slot* slot, const Slot* end) : m_slot(slot), m_end(end)
{
	settle();
}

void ThemeSpriteList::Iterator::settle()
{
	while (m_slot != m_end && m_slot->removed)
		++m_slot;
}

void ThemeSpriteList::add(const ThemeSprite& sprite)
{
	const int64_t serial = m_nextSerial;
	Slot slot;
	slot.sprite = sprite;
	slot.serial = serial;
	m_slots.add(slot);
	IdChain* chain;
	try
	{
		chain = &m_ids[sprite.id];
	}
	catch (...)
	{
		// The slot went in before the index entry, so it is taken out again: otherwise iteration
		// would show a sprite that no id leads to.
		m_slots.resize(m_slots.size() - 1);
		throw;
	}
	if (chain->last >= 0)
		slotOf(chain->last).nextOfId = serial;
	else
		chain->first = serial;
	chain->last = serial;
	++m_nextSerial;
	++m_living;
}

ThemeSprite* ThemeSpriteList::first(const lang::String& id)
{
	const IdChain* chain = m_ids.find(id);
	return chain ? &slotOf(chain->first).sprite : nullptr;
}

bool ThemeSpriteList::removeFirst(const lang::String& id)
{
	IdChain* chain = m_ids.find(id);
	if (!chain)
		return false;
	Slot& slot = slotOf(chain->first);
	if (slot.nextOfId >= 0)
		chain->first = slot.nextOfId;
	else
		m_ids.remove(id);
	slot.sprite = ThemeSprite();
	slot.removed = true;
	--m_living;
	++m_gaps;
	// Closing costs a move of every sprite left: once the gaps outnumber them, it
	// has cost no more than a move for each removal since the last close.
	if (m_gaps > m_living)
		closeGaps();
	return true;
}

void ThemeSpriteList::clear()
{
	m_slots.clear();
	m_ids.clear();
	m_gaps = 0;
	m_living = 0;
}

const ThemeSprite& ThemeSpriteList::operator[](int i) const
{
	if (m_gaps > 0)
		closeGaps();
	return m_slots[i].sprite;
}

ThemeSpriteList::Iterator ThemeSpriteList::begin() const
{
	return Iterator(m_slots.begin(), m_slots.end());
}

ThemeSpriteList::Iterator ThemeSpriteList::end() const
{
	return Iterator(m_slots.end(), m_slots.end());
}

ThemeSpriteList::Slot& ThemeSpriteList::slotOf(int64_t serial)
{
	// A binary search works because closing gaps moves slots but keeps their serials rising;
	// positions change, serials do not.
	return *std::lower_bound(m_slots.begin(), m_slots.end(), serial,
		[](const Slot& slot, int64_t s) { return slot.serial < s; });
}

void ThemeSpriteList::closeGaps() const
{
	int kept = 0;
	for (int i = 0; i < m_slots.size(); ++i)
	{
		if (m_slots[i].removed)
			continue;
		if (kept != i)
			m_slots[kept] = m_slots[i];
		++kept;
	}
	m_slots.resize(kept);
	m_gaps = 0;
}
