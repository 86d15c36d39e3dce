#ifndef LANG_FORMAT_H
#define LANG_FORMAT_H

#include <lang/Formattable.h>
#include <lang/String.h>

namespace lang
{

/**
 * Message pattern with numbered placeholders "{0}".."{9}" and up to four
 * arguments. Every error text of the system is one of these.
 * Text from outside (file names, script messages) must go in as an argument,
 * never as the pattern: a stray brace in it would be taken for a placeholder.
 */
class Format
{
public:
	enum { MAX_ARGS = 10 };

	Format();
	explicit Format(const String& pattern);
	Format(const String& pattern, const Formattable& arg0);
	Format(const String& pattern, const Formattable& arg0, const Formattable& arg1);
	Format(const String& pattern, const Formattable& arg0, const Formattable& arg1, const Formattable& arg2);
	Format(const String& pattern, const Formattable& arg0, const Formattable& arg1, const Formattable& arg2, const Formattable& arg3);
	~Format();

	/**
	 * Formats into a caller's buffer of size bytes, cutting the text when it
	 * does not fit. Returns the bytes the whole message needs, terminating
	 * zero included. Throws FormatException on a malformed placeholder.
	 */
	int format(char* buf, int size) const;

	/** Returns the whole message. */
	String format() const;

	const String& pattern() const { return m_pattern; }
	int argumentCount() const { return m_argc; }
	/** Argument slot i, 0 <= i < MAX_ARGS; slots at and beyond the count are of kind none. */
	const Formattable& argument(int i) const { return m_args[i]; }

private:
	String m_pattern;
	int m_argc;
	Formattable m_args[MAX_ARGS];
};

} // lang

#endif
