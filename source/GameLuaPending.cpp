// Every script function, and every native entry of the other concerns, whose body
// is not written yet. Each raises a LuaException that names it, so a script that
// calls one fails with a clear reason instead of acting wrongly. Whoever writes a
// function deletes it here and writes it in the source file of its concern.
#include <GameLua.h>

#include <lang/Format.h>
#include <lua/LuaException.h>

namespace
{

// Every function of these two groups ends here, before any of its arguments is read. The
// [[noreturn]] is a promise the body must keep: throwError may not come back, or the behaviour is
// undefined.
[[noreturn]] void notAvailable(const char* name)
{
	// The name takes the place of {0}: notAvailable("playVideo") raises "playVideo is not
	// available yet". Each caller spells its own name as a literal, so a renamed function needs
	// its string changed too.
	lang::throwError<lua::LuaException>(lua::LuaException(lang::Format("{0} is not available yet", name)));
}

} // namespace

// Script functions, in registration order

void GameLua::postHighscore(lang::String, float, bool)
{
	notAvailable("postHighscore");
}

void GameLua::unlockAchievement(lang::String, lang::String)
{
	notAvailable("unlockAchievement");
}

void GameLua::showAlertBox(lang::String, lang::String)
{
	notAvailable("showAlertBox");
}

void GameLua::initGameCenter()
{
	notAvailable("initGameCenter");
}

void GameLua::getLeaderboardScoresForPlayers()
{
	notAvailable("getLeaderboardScoresForPlayers");
}

void GameLua::getLeaderboardScoresForRange(lang::String, float, float)
{
	notAvailable("getLeaderboardScoresForRange");
}

void GameLua::showLeaderboards()
{
	notAvailable("showLeaderboards");
}

void GameLua::showAchievements()
{
	notAvailable("showAchievements");
}

// If the exception leaves the scripts' "update", updateFrame stops before the particles move, and
// endFailedFrame passes it on as it is unless isOutOfMemory() holds for it.
void GameLua::showAdvertisement()
{
	notAvailable("showAdvertisement");
}

// Hiding raises just as showing does, even when nothing was ever shown, so a script that hides as
// a precaution needs a pcall round it.
void GameLua::hideAdvertisement()
{
	notAvailable("hideAdvertisement");
}

void GameLua::showVideoAdvertisement()
{
	notAvailable("showVideoAdvertisement");
}

void GameLua::requestVideoAd()
{
	notAvailable("requestVideoAd");
}

// The message names this function itself, since it does not go through requestVideoAd or
// showVideoAdvertisement.
void GameLua::requestAndShowVideo()
{
	notAvailable("requestAndShowVideo");
}

void GameLua::requestAd()
{
	notAvailable("requestAd");
}

void GameLua::enableiAds()
{
	notAvailable("enableiAds");
}

void GameLua::disableiAds()
{
	notAvailable("disableiAds");
}

void GameLua::logFlurryEvent(lang::String)
{
	notAvailable("logFlurryEvent");
}

void GameLua::logFlurryEventWithParam(lang::String, lang::String, lang::String)
{
	notAvailable("logFlurryEventWithParam");
}

void GameLua::logFlurryEventWithParams(lang::String, lang::String)
{
	notAvailable("logFlurryEventWithParams");
}

void GameLua::playVideo(lang::String)
{
	notAvailable("playVideo");
}

void GameLua::createVantorNews(float, float, float, float)
{
	notAvailable("createVantorNews");
}

// No earlier createVantorNews is needed to get the exception; there is no state here that could
// make the call a harmless no-op.
void GameLua::destroyVantorNews()
{
	notAvailable("destroyVantorNews");
}

void GameLua::loadVantorNewsContent(lang::String)
{
	notAvailable("loadVantorNewsContent");
}

void GameLua::reloadVantorNewsContent()
{
	notAvailable("reloadVantorNewsContent");
}

void GameLua::showVantorNews()
{
	notAvailable("showVantorNews");
}

void GameLua::hideVantorNews()
{
	notAvailable("hideVantorNews");
}

// Native entries of the physics world, the platform services, levels and objects

void GameLua::videoPlayEnded()
{
	notAvailable("videoPlayEnded");
}

void GameLua::onUrlLoadCompleted(bool, const lang::String&, pf::WebView*)
{
	notAvailable("onUrlLoadCompleted");
}

// An int is promised but none is ever handed back: a caller gets the exception instead. No return
// statement is needed because notAvailable is [[noreturn]].
int GameLua::onLinkClicked(const lang::String&, pf::WebView*)
{
	notAvailable("onLinkClicked");
}

void GameLua::callLuaFunction(const lang::String&)
{
	notAvailable("callLuaFunction");
}

// The pointer is neither kept nor followed, so null ends the same way and ownership stays as it
// was with the caller.
void GameLua::prepareGameCenter(GameCenter*, lang::String, lang::String)
{
	notAvailable("prepareGameCenter");
}

void GameLua::hideLoadingInitGameCenter()
{
	notAvailable("hideLoadingInitGameCenter");
}

// A removal that throws matters to clean-up code: called from a destructor, which is noexcept by
// default, an exception that escapes it ends the program.
void GameLua::removeSupport()
{
	notAvailable("removeSupport");
}

void GameLua::removeGameCenter()
{
	notAvailable("removeGameCenter");
}

void GameLua::getAchievements()
{
	notAvailable("getAchievements");
}

void GameLua::getLeaderboardCategories()
{
	notAvailable("getLeaderboardCategories");
}

void GameLua::setAchievementMetaData(lang::Array<AchievementData>)
{
	notAvailable("setAchievementMetaData");
}

void GameLua::setAchievements(lang::Array<AchievementData>)
{
	notAvailable("setAchievements");
}

void GameLua::showAchievementPopUp(lang::String)
{
	notAvailable("showAchievementPopUp");
}

// The table comes by non-const reference, yet it is left just as the caller filled it.
void GameLua::setLeaderboardCategories(lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> >&)
{
	notAvailable("setLeaderboardCategories");
}

void GameLua::setLeaderboardScores(lang::Array<ScoreData>, lang::String, int, int, int)
{
	notAvailable("setLeaderboardScores");
}

void GameLua::highScoresPosted(lang::String)
{
	notAvailable("highScoresPosted");
}

void GameLua::stopMainMenuAnimation(lang::String)
{
	notAvailable("stopMainMenuAnimation");
}

// Either value of the flag ends in the same exception, so a caller cannot report even a failed
// request without being ready to catch.
void GameLua::requestAdCallback(bool)
{
	notAvailable("requestAdCallback");
}

void GameLua::fullScreenAdDisappeared(bool)
{
	notAvailable("fullScreenAdDisappeared");
}

void GameLua::hidingFinished()
{
	notAvailable("hidingFinished");
}

void GameLua::setVideoReady(bool)
{
	notAvailable("setVideoReady");
}
