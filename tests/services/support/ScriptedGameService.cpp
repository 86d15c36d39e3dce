/*
 * Puts a recording layer over the local game service: a request is written down first and then
 * passed on to LocalGameService for its answer. Sign-in alone can be diverted, to an exception or
 * to a scripted error.
 */
#include "ScriptedGameService.h"
#include <lang/Exception.h>
#include <lang/Format.h>
#include <cstdio>

namespace servicestest
{

void ScriptedGameService::authenticate(const ErrorHandler& handler)
{
	requests.push_back("authenticate");
	// Takes precedence over failCode. The request is already recorded by then, and the handler is
	// not called.
	if (signInThrows)
		lang::throwError<lang::Exception>(lang::Format("The service is gone."));
	if (failCode == 0)
	{
		LocalGameService::authenticate(handler);
		return;
	}
	const GameServiceError error{ERROR_DOMAIN, failCode, failDescription.c_str()};
	// The handler receives a pointer, so the lambda carries its own copy of the error for it to
	// point at.
	deliver([handler, error]() { handler(&error); });
}

void ScriptedGameService::reportAchievement(const lang::String& identifier, double percent, const ErrorHandler& handler)
{
	char text[64];
	// %g drops trailing zeros: 100.0 becomes " 100" and 12.5 becomes " 12.5".
	snprintf(text, sizeof(text), " %g", percent);
	requests.push_back(std::string("reportAchievement ") + identifier.c_str() + text);
	LocalGameService::reportAchievement(identifier, percent, handler);
}

void ScriptedGameService::reportScore(const lang::String& category, int64_t value, const ErrorHandler& handler)
{
	requests.push_back(std::string("reportScore ") + category.c_str() + " " + std::to_string(value));
	LocalGameService::reportScore(category, value, handler);
}

void ScriptedGameService::loadScores(const lang::String& category, int playerScope, int timeScope, int location,
	int length, const ScoresHandler& handler)
{
	// The two scopes are passed on but left out of the entry.
	requests.push_back(std::string("loadScores ") + category.c_str() + " " + std::to_string(location) + " " +
		std::to_string(length));
	LocalGameService::loadScores(category, playerScope, timeScope, location, length, handler);
}

} // servicestest
