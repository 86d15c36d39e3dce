#ifndef LANG_ARRAY_H
#define LANG_ARRAY_H

namespace lang
{

/**
 * Growable array owned by value. Every slot of the block holds a constructed
 * T; slots past size() hold T() (shortening resets them, which releases what
 * they held). The capacity never shrinks. The first block holds 32 bytes'
 * worth of elements (at least one), after that the capacity doubles.
 *
 * Indices are not checked: element access, add(index, x) and remove(index)
 * outside their ranges are caller errors.
 */
template <class T>
class Array
{
public:
	Array() : m_a(nullptr), m_size(0), m_cap(0) {}

	/** An array of n copies of fill. */
	explicit Array(int n, const T& fill = T()) : m_a(nullptr), m_size(0), m_cap(0) { resize(n, fill); }

	Array(const Array& other) : m_a(nullptr), m_size(0), m_cap(0) { *this = other; }

	Array(Array&& other) noexcept : m_a(other.m_a), m_size(other.m_size), m_cap(other.m_cap)
	{
		other.m_a = nullptr;
		other.m_size = 0;
		other.m_cap = 0;
	}

	~Array() { delete[] m_a; }

	Array& operator=(const Array& other);

	Array& operator=(Array&& other) noexcept
	{
		if (this != &other)
		{
			delete[] m_a;
			m_a = other.m_a;
			m_size = other.m_size;
			m_cap = other.m_cap;
			other.m_a = nullptr;
			other.m_size = 0;
			other.m_cap = 0;
		}
		return *this;
	}

	int size() const { return m_size; }
	int capacity() const { return m_cap; }
	bool empty() const { return m_size == 0; }

	T& operator[](int i) { return m_a[i]; }
	const T& operator[](int i) const { return m_a[i]; }

	T* data() { return m_a; }
	const T* data() const { return m_a; }
	T* begin() { return m_a; }
	T* end() { return m_a + m_size; }
	const T* begin() const { return m_a; }
	const T* end() const { return m_a + m_size; }

	/** Last element (array must not be empty). */
	T& last() { return m_a[m_size - 1]; }
	const T& last() const { return m_a[m_size - 1]; }

	/** Appends a copy of x; x may be an element of this array. */
	void add(const T& x);

	/** Inserts a copy of x before the element at index (0 to size()). */
	void add(int index, const T& x);

	/** Removes the element at index (0 to size() - 1); the freed slot is reset. */
	void remove(int index);

	/** Sets the size to n: new elements are copies of fill, removed ones are reset. */
	void resize(int n, const T& fill = T());

	/** Empties the array, keeping its block. */
	void clear() { resize(0); }

	/** Index of the first element equal to x, or -1. */
	int indexOf(const T& x) const;

	/** Moves the elements to a block with room for at least n (growth rule). */
	void setNewCapacity(int n);

	/**
	 * A block of n default-constructed elements. Throws
	 * lang::OutOfMemoryException when it cannot be had (or n is negative or
	 * too large to address).
	 */
	static T* newArray(int n);

private:
	T* m_a;
	int m_size;
	int m_cap;
};

} // lang

#include <lang/Array.inl>

#endif
