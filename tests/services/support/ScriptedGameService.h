#ifndef SERVICESTEST_SCRIPTEDGAMESERVICE_H
#define SERVICESTEST_SCRIPTEDGAMESERVICE_H

#include <linux/LocalGameService.h>
#include <string>
#include <vector>

namespace servicestest
{

/**
 * The local game service with a system version and sign-in failures of the
 * test's choosing, recording the requests the game makes ("loadScores cat 1 10",
 * "reportAchievement id 100", "reportScore cat 1234").
 */
class ScriptedGameService : public LocalGameService
{
public:
	ScriptedGameService() : LocalGameService("G:1", "Tester") {}

	std::string version = "4.1";
	/** When not 0, every sign-in fails with this code and description. */
	int failCode = 0;
	std::string failDescription = "The service is out of reach.";
	/** When set, a sign-in request throws instead of being answered. */
	bool signInThrows = false;
	std::vector<std::string> requests;

	lang::String systemVersion() const override { return version.c_str(); }
	void authenticate(const ErrorHandler& handler) override;
	void reportAchievement(const lang::String& identifier, double percent, const ErrorHandler& handler) override;
	void reportScore(const lang::String& category, int64_t value, const ErrorHandler& handler) override;
	void loadScores(const lang::String& category, int playerScope, int timeScope, int location, int length,
		const ScoresHandler& handler) override;
};

} // servicestest

#endif
