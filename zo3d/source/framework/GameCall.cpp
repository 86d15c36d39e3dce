#include <framework/GameCall.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <stdio.h>

namespace framework
{

void reportGameFailure()
{
	try
	{
		throw;
	}
	catch (lang::Exception& e)
	{
		const lang::String message = e.getMessage().format();
		lang::Debug::printf("Exception from game: %s\n", message.c_str());
		fprintf(stderr, "Exception from game: %s\n", message.c_str());
	}
	catch (...)
	{
		lang::Debug::printf("Unknown exception from game!\n");
		fprintf(stderr, "Unknown exception from game!\n");
	}
}

} // framework
