#ifndef LANG_FUNCTOR_H
#define LANG_FUNCTOR_H

#include <lang/Func1.h>
#include <lang/Func3.h>
#include <type_traits>

namespace lang
{

/** Owns exactly one call object; the argument of the thread constructor. */
class Functor
{
public:
	/** Binds a member function without arguments: obj->func(). */
	template <class U, class T, class R>
	Functor(U* obj, R (T::*func)()) :
		m_func(new Func1<R, R (T::*)(), T*>(func, obj))
	{
	}

	/** Binds a member function of two arguments together with copies of a1 and a2. */
	template <class U, class T, class R, class A1, class A2, class B1, class B2>
	Functor(U* obj, R (T::*func)(A1, A2), const B1& a1, const B2& a2) :
		m_func(new Func3<R, R (T::*)(A1, A2), T*, std::decay_t<A1>, std::decay_t<A2>>(
			func, obj, std::decay_t<A1>(a1), std::decay_t<A2>(a2)))
	{
	}

	/** Takes ownership of a call object made elsewhere. */
	explicit Functor(FuncBase* func) : m_func(func) {}

	Functor(const Functor& other) : m_func(other.m_func ? other.m_func->clone() : nullptr) {}

	Functor& operator=(const Functor& other)
	{
		if (this != &other)
		{
			FuncBase* copy = other.m_func ? other.m_func->clone() : nullptr;
			delete m_func;
			m_func = copy;
		}
		return *this;
	}

	~Functor() { delete m_func; }

	void operator()() { (*m_func)(); }

	/** The owned call object. */
	FuncBase* func() const { return m_func; }

private:
	FuncBase* m_func;
};

} // lang

#endif
