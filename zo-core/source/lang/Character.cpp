/*
 * Tests whether a character code is an ASCII decimal digit.
 */
#include <lang/Character.h>

namespace lang
{

bool Character::isDigit(int c)
{
	return c >= '0' && c <= '9';
}

} // lang
