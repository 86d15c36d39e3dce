#ifndef LANG_FORMATTABLE_H
#define LANG_FORMATTABLE_H

#include <lang/String.h>

namespace lang
{

/**
 * One argument of a lang::Format: a number or a text.
 * There is no integer kind: every integral argument is held as a double,
 * which is why the integral constructors exist only to spare callers a cast.
 */
class Formattable
{
public:
	enum Type
	{
		VALUE_NONE = 0,
		VALUE_NUMBER = 1,
		VALUE_STRING = 2
	};

	Formattable();
	Formattable(double v);
	Formattable(float v);
	Formattable(int v);
	Formattable(unsigned v);
	Formattable(long v);
	Formattable(unsigned long v);
	Formattable(long long v);
	Formattable(unsigned long long v);
	Formattable(const char* str);
	Formattable(const String& str);

	/**
	 * Writes this argument's text for the placeholder whose number format
	 * begins at specStart in pattern. Writes at most size bytes (the text
	 * is cut and zero-terminated inside the room) and returns the full
	 * length of the text, whether or not it fitted.
	 */
	int format(char* buf, int size, const String& pattern, int specStart) const;

	Type type() const { return static_cast<Type>(m_type); }
	double doubleValue() const { return m_dbl; }
	const String& stringValue() const { return m_str; }

private:
	double m_dbl;
	String m_str;
	int m_type;
};

} // lang

#endif
