#ifndef LANG_DEBUG_H
#define LANG_DEBUG_H

namespace lang
{

class Debug
{
public:
	/**
	 * Every diagnostic message of the program passes through here and is
	 * discarded: the format is not evaluated. For diagnosis, setting the
	 * environment variable ZO_DEBUG to a non-empty value routes the messages
	 * to standard error (the arguments must then match the format).
	 */
	static void printf(const char* format, ...);
};

} // lang

#endif
