#ifndef GR_IMPL_SORTBUFFER_H
#define GR_IMPL_SORTBUFFER_H

#include <cstddef>

namespace gr
{

/**
 * Scratch memory for triangle sorting, reused across calls so that steady-state
 * sorting allocates nothing: `keys` floats followed by `entries` 16-bit values.
 */
class SortBuffer
{
public:
	SortBuffer();
	~SortBuffer();

	SortBuffer(const SortBuffer&) = delete;
	SortBuffer& operator=(const SortBuffer&) = delete;

	/** Makes room for entries 16-bit values and keys floats; grows by doubling, never shrinks. */
	void reset(int entries, int keys);

	float* keys() { return m_keys; }
	unsigned short* entries() { return m_entries; }

	/** Bytes in use and bytes allocated. */
	size_t size() const { return m_size; }
	size_t capacity() const { return m_capacity; }

private:
	unsigned char* m_data;
	size_t m_size;
	size_t m_capacity;
	unsigned short* m_entries;
	float* m_keys;
};

/** Orders sort entries by descending key. */
class SortGreater
{
public:
	explicit SortGreater(const float* keys) : m_keys(keys) {}
	bool operator()(unsigned short a, unsigned short b) const { return m_keys[a] > m_keys[b]; }

private:
	const float* m_keys;
};

/** Orders sort entries by ascending key. */
class SortLess
{
public:
	explicit SortLess(const float* keys) : m_keys(keys) {}
	bool operator()(unsigned short a, unsigned short b) const { return m_keys[a] < m_keys[b]; }

private:
	const float* m_keys;
};

} // gr

#endif
