#ifndef LANG_PTR_H
#define LANG_PTR_H

namespace lang
{

/**
 * Intrusive owning pointer to a lang::Object (or derived) instance.
 * Releasing the last reference deletes the object. Plain pointers are
 * non-owning references.
 *
 * Comparison with pointers, null and other Ptrs goes through the implicit
 * conversion to T*.
 */
template <class T>
class Ptr
{
public:
	Ptr() : m_o(nullptr) {}

	Ptr(T* o) : m_o(o)
	{
		if (m_o)
			m_o->addReference();
	}

	Ptr(const Ptr& other) : m_o(other.m_o)
	{
		if (m_o)
			m_o->addReference();
	}

	/** From a Ptr to a derived class. */
	template <class U>
	Ptr(const Ptr<U>& other) : m_o(other.ptr())
	{
		if (m_o)
			m_o->addReference();
	}

	Ptr(Ptr&& other) noexcept : m_o(other.m_o) { other.m_o = nullptr; }

	~Ptr()
	{
		if (m_o)
			m_o->release();
	}

	/** Takes the new reference before dropping the old one, so self-assignment is safe. */
	Ptr& operator=(T* o)
	{
		if (o)
			o->addReference();
		T* old = m_o;
		m_o = o;
		if (old)
			old->release();
		return *this;
	}

	Ptr& operator=(const Ptr& other) { return *this = other.m_o; }

	template <class U>
	Ptr& operator=(const Ptr<U>& other) { return *this = other.ptr(); }

	Ptr& operator=(Ptr&& other) noexcept
	{
		if (this != &other)
		{
			T* old = m_o;
			m_o = other.m_o;
			other.m_o = nullptr;
			if (old)
				old->release();
		}
		return *this;
	}

	T* ptr() const { return m_o; }
	operator T*() const { return m_o; }
	T* operator->() const { return m_o; }
	T& operator*() const { return *m_o; }

private:
	T* m_o;
};

} // lang

#endif
