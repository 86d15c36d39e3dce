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
};

} // lang

#endif
