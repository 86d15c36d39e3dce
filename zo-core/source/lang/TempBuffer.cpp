#include <lang/TempBuffer.h>
#include <lang/Exception.h>
#include <lang/Globals.h>
#include <lang/OutOfMemoryException.h>

#include <cstdlib>

namespace lang
{

ByteTempBuffer::ByteTempBuffer() : m_ptr(nullptr), m_size(0), m_index(0) {}

ByteTempBuffer::ByteTempBuffer(int bytes) : m_ptr(nullptr), m_size(0), m_index(0)
{
	if (bytes < 0)
		throwError<Exception>(Format("Invalid temporary buffer size {0,#}", bytes));

	lang_Globals* g = lang_Globals::get();
	// Widened so that sizes near the int limit cannot wrap when rounded.
	const long long rounded = (static_cast<long long>(bytes) + 15) & ~15LL;
	if (g->m_slotCount < lang_Globals::MAX_SLOTS && rounded <= g->m_arenaSize - g->m_used)
	{
		m_ptr = static_cast<char*>(g->m_arena) + g->m_used;
		m_size = static_cast<int>(rounded);
		g->m_used += m_size;
		m_index = g->m_slotCount++;
		g->m_slots[m_index].ptr = m_ptr;
		g->m_slots[m_index].size = m_size;
		return;
	}

	// The arena is full (in bytes or in slots): a heap block keeps the
	// caller correct, only slower.
	m_ptr = std::malloc(bytes > 0 ? static_cast<size_t>(bytes) : 1);
	if (!m_ptr)
		throw_OutOfMemoryException();
	m_size = bytes;
	m_index = HEAP_INDEX;
}

ByteTempBuffer::~ByteTempBuffer()
{
	if (!m_ptr)
		return;
	if (m_index == HEAP_INDEX)
	{
		std::free(m_ptr);
		return;
	}

	lang_Globals* g = static_cast<lang_Globals*>(GlobalStorage::sm_instance.m_slots[GlobalStorage::SLOT_LANG]);
	// A record replaced by init() while this buffer lived no longer knows it.
	if (!g || m_index >= g->m_slotCount || g->m_slots[m_index].ptr != m_ptr)
		return;

	g->m_slots[m_index].ptr = nullptr;
	// Out-of-order returns stay reserved until every later buffer is back,
	// then all of them are reclaimed together.
	if (m_index == g->m_slotCount - 1)
	{
		while (g->m_slotCount > 0 && !g->m_slots[g->m_slotCount - 1].ptr)
		{
			g->m_used -= g->m_slots[g->m_slotCount - 1].size;
			--g->m_slotCount;
		}
	}
}

} // lang
