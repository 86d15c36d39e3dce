#ifndef LANG_INTEGER_H
#define LANG_INTEGER_H

namespace lang
{

class Integer
{
public:
	/**
	 * Reads a base-10 integer as strtol does (leading white space, optional
	 * sign, digits); values out of range clamp to the 32-bit limits. err is
	 * not written.
	 */
	static int parse(const char* text, const char** end = nullptr, int* err = nullptr);

	/**
	 * The number truncated toward zero. Values beyond the 32-bit range saturate
	 * to its limits and NaN gives 0, so a number from outside (a script argument,
	 * a format argument) never reaches an undefined conversion.
	 */
	static int fromDouble(double v);
};

} // lang

#endif
