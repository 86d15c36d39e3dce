#ifndef LANG_MATH_H
#define LANG_MATH_H

namespace lang
{

class Math
{
public:
	/** π as a float; angle wraps use 2 * PI in float arithmetic. */
	static constexpr float PI = 3.1415927f;
};

} // lang

#endif
