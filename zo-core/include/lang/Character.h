#ifndef LANG_CHARACTER_H
#define LANG_CHARACTER_H

namespace lang
{

class Character
{
public:
	/** True only for the codes of '0' to '9'. */
	static bool isDigit(int c);
};

} // lang

#endif
