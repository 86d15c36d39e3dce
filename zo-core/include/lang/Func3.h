#ifndef LANG_FUNC3_H
#define LANG_FUNC3_H

#include <lang/FuncBase.h>

namespace lang
{

/** Calls func on obj with copies of a1 and a2, leaving the stored values as they were. */
template <class F, class T, class A1, class A2>
void callFunc(F func, T obj, const A1& a1, const A2& a2)
{
	A1 c1(a1);
	A2 c2(a2);
	(obj->*func)(c1, c2);
}

/**
 * Member function of two arguments bound to an object and two argument values,
 * held by value so the caller may change or drop its own copies at once.
 */
template <class R, class F, class T, class A1, class A2>
class Func3 : public FuncBase
{
public:
	Func3(F func, T obj, const A1& a1, const A2& a2) : m_func(func), m_obj(obj), m_a1(a1), m_a2(a2) {}

	void operator()() override { callFunc(m_func, m_obj, m_a1, m_a2); }

	FuncBase* clone() const override { return new Func3(m_func, m_obj, m_a1, m_a2); }

private:
	F m_func;
	T m_obj;
	A1 m_a1;
	A2 m_a2;
};

} // lang

#endif
