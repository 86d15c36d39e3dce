#include <lang/Character.h>

namespace lang
{

bool Character::isDigit(int c)
{
	return c >= '0' && c <= '9';
}

int Character::hexDigitValue(int c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

} // lang
