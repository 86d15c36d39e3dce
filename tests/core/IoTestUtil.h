#ifndef TESTS_CORE_IOTESTUTIL_H
#define TESTS_CORE_IOTESTUTIL_H

#include <string>

namespace iotest
{

/** The formatted message of the E that f throws, or "<nothing thrown>". */
template <class E, class F>
std::string thrownMessage(F f)
{
	try
	{
		f();
	}
	catch (const E& e)
	{
		return e.getMessage().format().c_str();
	}
	return "<nothing thrown>";
}

} // iotest

#endif
