// The debug line of a failure that is handled where it is caught, whatever was thrown.
#include "PrintFailure.h"

#include <lang/Debug.h>
#include <lang/Throwable.h>

void printFailure(const char* what, const std::exception_ptr& failure) noexcept
{
	try
	{
		try
		{
			std::rethrow_exception(failure);
		}
		catch (const lang::Throwable& e)
		{
			lang::Debug::printf("%s: %s\n", what, e.getMessage().format().c_str());
		}
		catch (const std::exception& e)
		{
			lang::Debug::printf("%s: %s\n", what, e.what());
		}
		catch (...)
		{
			lang::Debug::printf("%s: unknown exception\n", what);
		}
	}
	catch (...)
	{
		// No text could be made; the caller's handling tells all the same.
	}
}
