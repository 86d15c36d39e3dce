#include <framework/GameCall.h>
#include <framework/App.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/OutOfMemoryException.h>
#include <stdio.h>

namespace framework
{

void reportGameFailure()
{
	try
	{
		// Whichever call the failure ended, the application hears of it and names it.
		if (App* app = App::get())
			app->endFailedCall();
		throw;
	}
	catch (lang::OutOfMemoryException&)
	{
		// The failure carries no text of its own, and none is made while memory is out.
		lang::Debug::printf("Exception from game: out of memory\n");
		fputs("Exception from game: out of memory\n", stderr);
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
