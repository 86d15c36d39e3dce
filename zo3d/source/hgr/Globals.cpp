/*
 * Keeps the hgr Globals object in an untyped lang::GlobalStorage slot; init replaces it, cleanup
 * removes it.
 */
#include <hgr/Globals.h>
#include <hgr/ResourceManager.h>
#include <lang/Globals.h>

namespace hgr
{

static void*& slot()
{
	return lang::GlobalStorage::sm_instance.m_slots[lang::GlobalStorage::SLOT_HGR];
}

Globals::Globals()
{
}

Globals::~Globals()
{
}

Globals* Globals::get()
{
	return static_cast<Globals*>(slot());
}

void Globals::init()
{
	delete get();
	slot() = nullptr;
	slot() = new Globals;
}

void Globals::cleanup()
{
	Globals* globals = get();
	// Emptied first, so get() returns null during the destructor.
	slot() = nullptr;
	delete globals;
}

} // hgr
