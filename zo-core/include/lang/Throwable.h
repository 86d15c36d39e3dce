#ifndef LANG_THROWABLE_H
#define LANG_THROWABLE_H

#include <lang/Format.h>

namespace lang
{

/**
 * Root of the exception tree. Exceptions are plain values thrown by copy and
 * caught by reference; each carries only its unformatted message.
 */
class Throwable
{
public:
	Throwable();

	/**
	 * Copies the message and formats it once for the debug output, so a
	 * malformed pattern throws FormatException from here.
	 */
	Throwable(const Format& msg);

	const Format& getMessage() const { return m_msg; }

	/** Writes "EXCEPTION: <message>" to standard output. */
	void showExceptionDialog() const;

private:
	Format m_msg;
};

/**
 * The one way the system throws: lang::throwError<io::IOException>(lang::Format(...)).
 */
template <class T>
[[noreturn]] void throwError(T e)
{
	throw e;
}

} // lang

#endif
