#ifndef LANG_GLOBALS_H
#define LANG_GLOBALS_H

namespace lang
{

/**
 * The process-wide pointer slots through which the libraries reach their
 * singletons. All slots are null at process start (constant-initialised, so
 * they are null even during other static initialisation). Unguarded: filled
 * and emptied on the main thread only.
 */
class GlobalStorage
{
public:
	enum Slot
	{
		/** Scene library's globals record (hgr::Globals). */
		SLOT_HGR = 0,
		/** Core library's globals record (lang::lang_Globals, the scratch arena). */
		SLOT_LANG = 1,
		/** Unused, always null. */
		SLOT_SPARE = 2,
		/** The one framework::App object. */
		SLOT_APP = 3,
		SLOT_COUNT = 4
	};

	/** Slot pointers, indexed by Slot. */
	void* m_slots[SLOT_COUNT];

	static GlobalStorage sm_instance;
};

/**
 * The core library's globals record, kept in GlobalStorage slot SLOT_LANG:
 * the scratch arena handed out last in, first out by ByteTempBuffer.
 * Main thread only.
 */
class lang_Globals
{
public:
	enum
	{
		ARENA_SIZE = 65536,
		MAX_SLOTS = 32
	};

	/** One taken block; ptr null once released but not yet reclaimed. */
	struct TempSlot
	{
		void* ptr;
		int size;
	};

	/** Arena block from malloc. */
	void* m_arena;
	/** Bytes of the arena handed out: the top of the stack. */
	int m_used;
	int m_arenaSize;
	/** Taken blocks in the order they were taken. */
	TempSlot m_slots[MAX_SLOTS];
	int m_slotCount;

	/** Throws lang::OutOfMemoryException when the arena cannot be allocated. */
	explicit lang_Globals(int arenaSize);
	~lang_Globals();

	lang_Globals(const lang_Globals&) = delete;
	lang_Globals& operator=(const lang_Globals&) = delete;

	/** Replaces the record in slot SLOT_LANG with a fresh one of ARENA_SIZE bytes. */
	static void init();

	/** The record in slot SLOT_LANG, created on first use. */
	static lang_Globals* get();
};

} // lang

#endif
