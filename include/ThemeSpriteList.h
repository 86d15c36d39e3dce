#ifndef THEMESPRITELIST_H
#define THEMESPRITELIST_H

#include <HeldSprite.h>

#include <lang/Array.h>
#include <lang/HashTable.h>
#include <lang/String.h>

#include <cstdint>

/** One sprite placed on a theme layer. */
struct ThemeSprite
{
	HeldSprite sprite;
	float x;
	float y;
	float scaleX;
	float scaleY;
	float angle;
	lang::String id;
};

/**
 * The sprites placed on one theme layer, in placing order, found by the scripts' ids.
 * Ids need not be unique: an id finds the first placed of the sprites that bear it.
 * Placing, finding and removing a sprite cost the same however many there are and
 * whatever their ids: an id is found through a lang::Hashtable (whose long chains keep
 * an ordered index), and a removed sprite leaves a gap, closed once the gaps outnumber
 * the sprites or when a sprite is read by its position.
 */
class ThemeSpriteList
{
private:
	struct Slot;

public:
	/** Walks the sprites in placing order, over the gaps. */
	class Iterator
	{
	public:
		const ThemeSprite& operator*() const;
		const ThemeSprite* operator->() const { return &**this; }
		Iterator& operator++();
		bool operator!=(const Iterator& other) const { return m_slot != other.m_slot; }

	private:
		friend class ThemeSpriteList;
		const Slot* m_slot;
		const Slot* m_end;

		Iterator(const Slot* slot, const Slot* end);
		void settle();
	};

	/** Places a copy of sprite after every sprite placed before it. */
	void add(const ThemeSprite& sprite);
	/** The first placed sprite of the id, or null. */
	ThemeSprite* first(const lang::String& id);
	/** Removes the first placed sprite of the id, letting go of its sprite; false when none has it. */
	bool removeFirst(const lang::String& id);
	/** Removes every sprite. */
	void clear();

	int size() const { return m_living; }
	/** Sprite i in placing order (0 to size() - 1); closes the gaps first. */
	const ThemeSprite& operator[](int i) const;
	Iterator begin() const;
	Iterator end() const;

private:
	/** A placed sprite, or the gap of a removed one; numbered in placing order. */
	struct Slot
	{
		ThemeSprite sprite{};
		int64_t serial = 0;
		/** The serial of the next sprite of the same id, or -1. */
		int64_t nextOfId = -1;
		bool removed = false;
	};

	/** The serials of the first and the last placed sprite of one id. */
	struct IdChain
	{
		int64_t first = -1;
		int64_t last = -1;
	};

	// The gaps are no part of the list's value: reading by position may close them.
	mutable lang::Array<Slot> m_slots;
	mutable int m_gaps = 0;
	lang::Hashtable<lang::String, IdChain, lang::Hash<lang::String> > m_ids;
	int64_t m_nextSerial = 0;
	int m_living = 0;

	/** The slot of a sprite in the list: the slots are in serial order, gaps included. */
	Slot& slotOf(int64_t serial);
	void closeGaps() const;
};

#endif
