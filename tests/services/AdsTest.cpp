// Advertising: the banner's placement, the pending-request rule, the interstitial's
// fill, show and dismiss flows with a scripted network, and the Linux client's no fill.
#include "support/ScriptedAdClient.h"
#include "support/ServiceHost.h"
#include <Admob.h>
#include <linux/AdMediationClient.h>
#include <linux/NoFillAdClient.h>
#include <lua/LuaException.h>
#include <pf/linux/PostedCalls.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>

using servicestest::inOrder;
using servicestest::joined;
using servicestest::ScriptedAdClient;
using servicestest::ServiceHost;

namespace
{

// Puts a new scripted client in place before each test body runs, so the Admob wrapper that
// startAdmob creates talks to it. The test keeps its own reference, plays the network's answers
// through it and reads the calls it recorded.
class AdsTest : public ::testing::Test
{
protected:
	lang::Ptr<ScriptedAdClient> client = new ScriptedAdClient;

	void SetUp() override { AdMediationClient::setShared(client); }

	void expectFrame(const AdRect& expected, const AdRect& frame, const char* what)
	{
		// Each side is compared on its own, so a failure names the wrong one; the text tells which
		// phase of the test it belongs to.
		EXPECT_FLOAT_EQ(expected.x, frame.x) << what;
		EXPECT_FLOAT_EQ(expected.y, frame.y) << what;
		EXPECT_FLOAT_EQ(expected.width, frame.width) << what;
		EXPECT_FLOAT_EQ(expected.height, frame.height) << what;
	}
};

TEST_F(AdsTest, ConstructionTalksToTheClientInOrder)
{
	setenv("ZO_AD_PUBLISHER_ID", "0123456789abcdef0123456789abcdef", 1);
	ServiceHost game;
	game.startAdmob();
	// The variable is needed only while startAdmob runs. Unsetting it at once keeps it from the
	// other tests in this process.
	unsetenv("ZO_AD_PUBLISHER_ID");
	const std::vector<std::string> expected = {"initialise location off", "logger off", "parameter cn=game",
		"viewController", "adView banner_ingame", "refresh 360", "interstitial interstitial_preapp"};
	// The whole list is compared, so an extra, missing or reordered call fails as well.
	EXPECT_EQ(expected, client->calls);
	EXPECT_EQ("0123456789abcdef0123456789abcdef", client->publisherID);
	ASSERT_TRUE(client->bannerView());
	EXPECT_TRUE(client->bannerView()->isHidden());
}

TEST_F(AdsTest, BannerIsLaidAlongTheScreenEdgeForEachLandscapeOrientation)
{
	// At ORIENTATION_90 the far corner is 270 + 50 = 320 across and 160 + 320 = 480 down; at
	// ORIENTATION_270 the same upright strip starts at the origin. Only ORIENTATION_0 keeps the
	// banner 320 wide and 50 high.
	const struct
	{
		gr::Context::OrientationType orientation;
		AdRect frame;
	} cases[] = {
		{gr::Context::ORIENTATION_90, {270.f, 160.f, 50.f, 320.f}},
		{gr::Context::ORIENTATION_270, {0.f, 0.f, 50.f, 320.f}},
		{gr::Context::ORIENTATION_0, {0.f, 0.f, 320.f, 50.f}},
	};
	for (const auto& c : cases)
	{
		// Each case needs its own client, set before its host starts, or the calls and the banner
		// of the case before would carry over.
		AdMediationClient::setShared(client = new ScriptedAdClient);
		ServiceHost game("", c.orientation);
		game.startAdmob();
		game.run("showAdvertisement()");
		AdView* view = client->bannerView();
		ASSERT_TRUE(view);
		EXPECT_FALSE(view->isHidden());
		expectFrame(c.frame, view->frame(), "shown");
		EXPECT_EQ(c.orientation == gr::Context::ORIENTATION_0, view->transform().isIdentity());
		// The quarter turn maps the banner's long side onto the screen's height.
		if (c.orientation != gr::Context::ORIENTATION_0)
		{
			EXPECT_NEAR(0.f, view->transform().a, 1e-6f);
		}
		// Hiding undoes the turn: frame and transform go back to the flat banner, whatever the
		// orientation.
		game.run("hideAdvertisement()");
		expectFrame({0.f, 0.f, 320.f, 50.f}, view->frame(), "hidden");
		EXPECT_TRUE(view->transform().isIdentity());
	}
}

TEST_F(AdsTest, OrientationChangeWhileHiddenOnlyRecordsIt)
{
	ServiceHost game("", gr::Context::ORIENTATION_270);
	game.startAdmob();
	Admob::setOrientation(gr::Context::ORIENTATION_90);
	expectFrame({0.f, 0.f, 320.f, 50.f}, client->bannerView()->frame(), "hidden");
	// The context is turned too, so that it and the wrapper agree when the banner is laid out.
	game.context.setOrientation(gr::Context::ORIENTATION_90);
	game.run("showAdvertisement()");
	expectFrame({270.f, 160.f, 50.f, 320.f}, client->bannerView()->frame(), "shown");
	// With the banner showing, the new orientation moves it at once, without another show.
	Admob::setOrientation(gr::Context::ORIENTATION_270);
	expectFrame({0.f, 0.f, 50.f, 320.f}, client->bannerView()->frame(), "turned while shown");
}

TEST_F(AdsTest, BannerRequestIsHeldBackBehindAnInterstitialUntilItCloses)
{
	ServiceHost game;
	game.startAdmob();
	game.run("requestAndShowVideo()");
	game.run("requestAd()");
	EXPECT_EQ(0, client->count("rollover")) << "held back";
	// The scripts see the request as made although the client has not been asked yet.
	EXPECT_EQ("true", game.value("adRequested"));

	client->interstitialArrives();
	EXPECT_EQ(1, client->count("show")) << "shown at once";
	// This interstitial is shown on arrival, so the scripts are not told that one is ready; the
	// flag is first set when it closes.
	EXPECT_EQ("nil", game.value("videoReady"));
	client->interstitialCloses();
	EXPECT_EQ(1, client->count("rollover")) << "sent on close";
	EXPECT_EQ("false", game.value("videoReady"));
	EXPECT_TRUE(inOrder(game.events(), {"stopUpdate", "gamePaused", "fullScreenVideoDismissed", "startUpdate",
		"gameResumed"})) << joined(game.events());

	// A second request while one is held goes out at once.
	game.run("requestAndShowVideo(); requestAd(); requestAd()");
	// One rollover came from the close above. Of the two requests here the first is held and the
	// second goes out, which makes 2, not 3.
	EXPECT_EQ(2, client->count("rollover"));
}

TEST_F(AdsTest, LoadedInterstitialWaitsForTheScriptsToShowIt)
{
	ServiceHost game;
	game.startAdmob();
	// Showing with nothing loaded is a harmless call that leaves no request behind: the later
	// arrival must not show itself.
	game.run("showVideoAdvertisement()");
	EXPECT_EQ(0, client->count("show")) << "nothing loaded yet";
	game.run("requestVideoAd()");
	client->interstitialArrives();
	EXPECT_EQ("true", game.value("videoReady"));
	EXPECT_EQ(0, client->count("show"));
	game.run("showVideoAdvertisement()");
	EXPECT_EQ(1, client->count("show"));
	client->interstitialCloses();
	EXPECT_EQ("false", game.value("videoReady"));
	const auto log = game.events();
	// Counted rather than searched for, so that a second dismissal for the same interstitial
	// fails.
	EXPECT_EQ(1, std::count(log.begin(), log.end(), "fullScreenVideoDismissed")) << joined(log);
}

TEST_F(AdsTest, FailedInterstitialReleasesTheHeldBannerRequest)
{
	ServiceHost game;
	game.startAdmob();
	// No interstitial arrives: the banner request held for it goes out.
	game.run("requestAndShowVideo(); requestAd()");
	EXPECT_EQ(0, client->count("rollover"));
	client->interstitialFails();
	EXPECT_EQ(1, client->count("rollover"));
	EXPECT_EQ("false", game.value("videoReady"));

	// One that cannot be displayed leaves nothing requested: the next banner request is not swallowed.
	game.run("requestVideoAd()");
	client->interstitialArrives();
	game.run("showVideoAdvertisement()");
	client->interstitialCannotDisplay();
	game.run("requestAd()");
	// One rollover came from the failure above, one from this request. Were the undisplayed
	// interstitial still counted as pending, this request would be held and the count would stay
	// at 1.
	EXPECT_EQ(2, client->count("rollover"));
}

TEST_F(AdsTest, BannerCallbacksReachTheScripts)
{
	ServiceHost game;
	game.startAdmob();
	game.run("requestAd()");
	client->bannerArrives();
	client->bannerFails();
	// Both flags start opposite to what the closing page must leave, so the checks below cannot
	// pass on old values.
	game.run("isShowingAd = true; adRequested = false; showAdvertisement()");
	client->bannerPageCloses();
	const auto log = game.events();
	EXPECT_TRUE(inOrder(log, {"requestAdSuccesful", "requestAdFailed", "fullScreenAdDismissed"})) << joined(log);
	EXPECT_EQ("false", game.value("isShowingAd"));
	EXPECT_EQ("true", game.value("adRequested"));
	EXPECT_TRUE(client->bannerView()->isHidden());
	EXPECT_EQ(2, client->count("rollover")) << "the script's request, then the one after hiding";
	// These two script functions can be called, but send no banner request.
	game.run("enableiAds(); disableiAds()");
	EXPECT_EQ(2, client->count("rollover"));
}

TEST_F(AdsTest, LinuxClientAnswersNoFillBetweenFramesAndLogsTheWrappersLines)
{
	// Without a shared client the wrapper falls back on the Linux one, which has no ads to give.
	AdMediationClient::setShared(nullptr);
	ServiceHost game;
	game.startAdmob();
	setenv("ZO_DEBUG", "1", 1);
	testing::internal::CaptureStderr();
	game.run("requestAd(); requestVideoAd(); showAdvertisement()");
	// The failure is posted, not called from within the request, so it may reach the scripts only
	// in the pump below. The list can still be empty here, hence the first test.
	EXPECT_TRUE(game.events().empty() || game.events().back() != "requestAdFailed") << "not from inside the call";
	game.pump();
	const std::string debug = testing::internal::GetCapturedStderr();
	unsetenv("ZO_DEBUG");
	const auto log = game.events();
	// Two requests fail but only the banner's calls requestAdFailed; the interstitial's shows in
	// videoReady.
	EXPECT_EQ(1, std::count(log.begin(), log.end(), "requestAdFailed")) << joined(log);
	EXPECT_EQ("false", game.value("videoReady"));
	EXPECT_NE(std::string::npos, debug.find("Ad Wrapper: Requesting a banner.\n")) << debug;
	EXPECT_NE(std::string::npos, debug.find("Ad Wrapper: Failed to receive a banner.\n")) << debug;
	EXPECT_NE(std::string::npos, debug.find("Ad Wrapper: Showing a banner.\n")) << debug;
}

TEST_F(AdsTest, MissingScriptCallbackLeavesTheEventLoopAsTheGamesError)
{
	AdMediationClient::setShared(nullptr);
	// The host's extra script removes the callback, so the posted failure has nothing to call.
	ServiceHost game("requestAdFailed = nil");
	game.startAdmob();
	game.run("requestAd()");
	// The event loop reports what leaves a posted call as it reports a frame's exception.
	try
	{
		// The queue is run directly, so that the exception comes out inside this try block.
		pf::PostedCalls::runPending();
		FAIL() << "the missing callback was swallowed";
	}
	catch (const lua::LuaException&)
	{
	}
}

} // namespace
