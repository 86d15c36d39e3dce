/*
 * Manages the single lang_Globals object kept in a GlobalStorage slot, together with its malloc'd
 * arena. get creates it on first use; init replaces it, which invalidates pointers obtained
 * earlier.
 */
#include <lang/Globals.h>
#include <lang/OutOfMemoryException.h>

#include <cstdlib>

namespace lang
{

lang_Globals::lang_Globals(int arenaSize) : m_arena(nullptr), m_used(0), m_arenaSize(0), m_slotCount(0)
{
	for (int i = 0; i < MAX_SLOTS; ++i)
	{
		m_slots[i].ptr = nullptr;
		m_slots[i].size = 0;
	}
	m_arena = std::malloc(arenaSize > 0 ? static_cast<size_t>(arenaSize) : 1);
	if (!m_arena)
		throw_OutOfMemoryException();
	m_arenaSize = arenaSize > 0 ? arenaSize : 0;
}

lang_Globals::~lang_Globals()
{
	std::free(m_arena);
}

void lang_Globals::init()
{
	void*& slot = GlobalStorage::sm_instance.m_slots[GlobalStorage::SLOT_LANG];
	delete static_cast<lang_Globals*>(slot);
	// Cleared before the new object is built, so a throwing constructor leaves an empty slot, not
	// a dangling pointer.
	slot = nullptr;
	slot = new lang_Globals(ARENA_SIZE);
}

lang_Globals* lang_Globals::get()
{
	void* slot = GlobalStorage::sm_instance.m_slots[GlobalStorage::SLOT_LANG];
	if (!slot)
	{
		init();
		slot = GlobalStorage::sm_instance.m_slots[GlobalStorage::SLOT_LANG];
	}
	return static_cast<lang_Globals*>(slot);
}

} // lang
