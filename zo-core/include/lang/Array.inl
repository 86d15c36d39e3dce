// Out-of-line members of lang::Array, included by Array.h.

#include <lang/OutOfMemoryException.h>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace lang
{

namespace detail
{

/**
 * Sets every slot in [first, last) to value. Plain data whose value is all zero
 * bytes (the common fill of pixel and sample buffers) costs one memset.
 */
template <class T>
void fillSlots(T* first, T* last, const T& value)
{
	if (first >= last)
		return;
	if constexpr (std::is_trivially_copyable<T>::value)
	{
		unsigned char bytes[sizeof(T)];
		memcpy(bytes, &value, sizeof(T));
		if (std::all_of(bytes, bytes + sizeof(T), [](unsigned char b) { return b == 0; }))
		{
			memset(static_cast<void*>(first), 0, static_cast<size_t>(last - first) * sizeof(T));
			return;
		}
	}
	std::fill(first, last, value);
}

} // detail

template <class T>
T* Array<T>::newArray(int n)
{
	// A negative or unaddressable count usually comes from a damaged header:
	// refuse it the same way as a failed allocation.
	if (n < 0 || static_cast<size_t>(n) > static_cast<size_t>(INT_MAX) / sizeof(T))
		throw_OutOfMemoryException();
	T* a = new (std::nothrow) T[n];
	if (!a)
		throw_OutOfMemoryException();
	return a;
}

template <class T>
void Array<T>::setNewCapacity(int n)
{
	int cap;
	if (static_cast<size_t>(m_cap) * 2 * sizeof(T) >= 32)
		cap = m_cap <= INT_MAX / 2 ? m_cap * 2 : INT_MAX;
	else
		cap = static_cast<int>((32 + sizeof(T) - 1) / sizeof(T));
	if (n > cap)
		cap = n;

	T* a = newArray(cap);
	const int count = m_size < cap ? m_size : cap;
	if constexpr (std::is_trivially_copyable<T>::value)
	{
		// The old block is freed right after: nothing in it needs resetting.
		if (count > 0)
			memcpy(static_cast<void*>(a), m_a, static_cast<size_t>(count) * sizeof(T));
	}
	else
	{
		for (int i = 0; i < count; ++i)
		{
			a[i] = std::move(m_a[i]);
			m_a[i] = T();
		}
	}
	delete[] m_a;
	m_a = a;
	m_cap = cap;
	if (m_size > cap)
		m_size = cap;
}

template <class T>
void Array<T>::add(const T& x)
{
	T tmp(x);
	if (m_size >= m_cap)
	{
		if (m_size == INT_MAX)
			throw_OutOfMemoryException();
		setNewCapacity(m_size + 1);
	}
	m_a[m_size] = std::move(tmp);
	++m_size;
}

template <class T>
void Array<T>::add(int index, const T& x)
{
	T tmp(x);
	if (m_size == INT_MAX)
		throw_OutOfMemoryException();
	resize(m_size + 1);
	for (int i = m_size - 1; i > index; --i)
		m_a[i] = std::move(m_a[i - 1]);
	m_a[index] = std::move(tmp);
}

template <class T>
void Array<T>::remove(int index)
{
	for (int i = index + 1; i < m_size; ++i)
		m_a[i - 1] = std::move(m_a[i]);
	--m_size;
	m_a[m_size] = T();
}

template <class T>
void Array<T>::resize(int n, const T& fill)
{
	if (n < 0)
		throw_OutOfMemoryException();
	T value(fill);
	if (n > m_cap)
		setNewCapacity(n);
	detail::fillSlots(m_a + m_size, m_a + n, value);
	detail::fillSlots(m_a + n, m_a + m_size, T());
	m_size = n;
}

template <class T>
int Array<T>::indexOf(const T& x) const
{
	for (int i = 0; i < m_size; ++i)
		if (m_a[i] == x)
			return i;
	return -1;
}

template <class T>
Array<T>& Array<T>::operator=(const Array& other)
{
	if (this != &other)
	{
		resize(other.m_size);
		for (int i = 0; i < other.m_size; ++i)
			m_a[i] = other.m_a[i];
	}
	return *this;
}

} // lang
