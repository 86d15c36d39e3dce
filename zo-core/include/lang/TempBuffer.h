#ifndef LANG_TEMPBUFFER_H
#define LANG_TEMPBUFFER_H

namespace lang
{

/**
 * Short-lived scratch block taken last in, first out from the process-wide
 * 64 KB arena (lang_Globals). Lives on the caller's stack; main thread only.
 * A request that does not fit the arena's bytes or its slots comes from
 * the heap instead, so callers may pass sizes read from files.
 */
class ByteTempBuffer
{
public:
	/** An empty buffer: null pointer, size 0. */
	ByteTempBuffer();

	/**
	 * Takes at least bytes bytes (raised to a multiple of 16 in the arena).
	 * Throws lang::Exception for a negative size and
	 * lang::OutOfMemoryException when neither arena nor heap has room.
	 */
	explicit ByteTempBuffer(int bytes);

	~ByteTempBuffer();

	ByteTempBuffer(const ByteTempBuffer&) = delete;
	ByteTempBuffer& operator=(const ByteTempBuffer&) = delete;

	void* get() const { return m_ptr; }
	int size() const { return m_size; }

	/** True when the block came from the heap because the arena was full. */
	bool isHeap() const { return m_index == HEAP_INDEX; }

private:
	enum { HEAP_INDEX = -1 };

	void* m_ptr;
	int m_size;
	int m_index;
};

/**
 * Scratch array of n plain elements (chars, 16-bit units, bytes).
 */
template <class T>
class TempBuffer
{
public:
	explicit TempBuffer(int n) : m_buf(checkedBytes(n)), m_n(n) {}

	T& operator[](int i) { return static_cast<T*>(m_buf.get())[i]; }
	const T& operator[](int i) const { return static_cast<const T*>(m_buf.get())[i]; }

	T* begin() { return static_cast<T*>(m_buf.get()); }
	const T* begin() const { return static_cast<const T*>(m_buf.get()); }
	int size() const { return m_n; }

private:
	ByteTempBuffer m_buf;
	int m_n;

	// Element counts beyond what an int of bytes holds become -1, which
	// ByteTempBuffer rejects instead of wrapping to a small block.
	static int checkedBytes(int n)
	{
		if (n < 0 || static_cast<unsigned long long>(n) * sizeof(T) > 0x7fffffffULL)
			return -1;
		return static_cast<int>(n * sizeof(T));
	}
};

} // lang

#endif
