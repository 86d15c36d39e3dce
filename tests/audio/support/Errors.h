#ifndef TESTS_AUDIO_SUPPORT_ERRORS_H
#define TESTS_AUDIO_SUPPORT_ERRORS_H

#include <lang/Throwable.h>
#include <string>

namespace audiotest
{

/** The message of the lang::Throwable that f throws, or "<nothing thrown>". */
template <class F>
std::string errorOf(F f)
{
	try
	{
		f();
	}
	catch (const lang::Throwable& e)
	{
		return e.getMessage().format().c_str();
	}
	return "<nothing thrown>";
}

} // audiotest

#endif
