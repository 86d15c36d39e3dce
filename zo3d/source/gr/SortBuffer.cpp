/*
 * Keeps float sort keys and 16-bit entries in one growing byte block. A call to reset sizes the
 * block and points m_keys at its start and m_entries just behind the keys. Both pointers go stale
 * at the next reset.
 */
#include <gr/impl/SortBuffer.h>
#include <lang/OutOfMemoryException.h>
#include <cstring>
#include <new>

namespace gr
{

SortBuffer::SortBuffer() : m_data(nullptr), m_size(0), m_capacity(0), m_entries(nullptr), m_keys(nullptr)
{
}

SortBuffer::~SortBuffer()
{
	delete[] m_data;
}

void SortBuffer::reset(int entries, int keys)
{
	if (entries < 0)
		entries = 0;
	if (keys < 0)
		keys = 0;
	// Keys come first so that the floats stay aligned: 3 keys and 10 entries need 12 + 20 = 32
	// bytes.
	const size_t keyBytes = size_t(keys) * sizeof(float);
	const size_t needed = keyBytes + size_t(entries) * sizeof(unsigned short);
	if (needed > m_capacity)
	{
		size_t capacity = m_capacity * 2;
		if (capacity < needed)
			capacity = needed;
		if (capacity < 32)
			capacity = 32;
		// Allocating before the old block is freed leaves the buffer intact if memory runs out.
		unsigned char* data = new (std::nothrow) unsigned char[capacity];
		if (!data)
			lang::throw_OutOfMemoryException();
		if (m_size > 0)
			memcpy(data, m_data, m_size);
		memset(data + m_size, 0, capacity - m_size);
		delete[] m_data;
		m_data = data;
		m_capacity = capacity;
	}
	else if (needed > m_size)
	{
		// Clears bytes left over from an earlier, larger use.
		memset(m_data + m_size, 0, needed - m_size);
	}
	m_size = needed;
	m_keys = reinterpret_cast<float*>(m_data);
	m_entries = reinterpret_cast<unsigned short*>(m_data + keyBytes);
}

} // gr
