#ifndef FRAMEWORK_GAMECALL_H
#define FRAMEWORK_GAMECALL_H

namespace framework
{

/**
 * Writes the exception being handled to standard error and the debug output, as
 * "Exception from game: <message>" or, for one that is not a lang::Exception,
 * "Unknown exception from game!". The application, when there is one, sees it first
 * (App::endFailedCall), and what it throws is what is reported. Call from a handler only.
 */
void reportGameFailure();

/**
 * Runs a call into the game (a frame, a posted call, a window event). An exception
 * that escapes it is reported and turns into false, so that the caller ends the
 * program the way a quit does rather than letting the exception leave the event loop.
 */
template <class Call>
bool callGame(Call&& call)
{
	try
	{
		call();
		return true;
	}
	catch (...)
	{
		reportGameFailure();
		return false;
	}
}

} // framework

#endif
