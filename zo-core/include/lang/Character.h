#ifndef LANG_CHARACTER_H
#define LANG_CHARACTER_H

namespace lang
{

class Character
{
public:
	/** True only for the codes of '0' to '9'. */
	static bool isDigit(int c);

	/** The value of a hexadecimal digit ('0' to '9', 'a' to 'f', 'A' to 'F'), or -1 for any other code. */
	static int hexDigitValue(int c);
};

} // lang

#endif
