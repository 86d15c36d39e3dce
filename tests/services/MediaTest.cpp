// The news view, the full-screen video and the alert box as the scripts use them.
#include "support/ServiceHost.h"
#include "pf/support/ClipWriter.h"
#include <pf/WebView.h>
#include <pf/WebViewImpl.h>
#include <gtest/gtest.h>
#include <cstdlib>

using servicestest::inOrder;
using servicestest::joined;
using servicestest::ServiceHost;

namespace
{

// Each row hands the host a finished load directly, with no page fetched, and reads back the
// script global it sets. The comparison is exact: one trailing space or a lower-case first letter
// is enough for "false".
TEST(MediaTest, NewsCountsAsLoadedOnlyUnderItsExactTitle)
{
	ServiceHost game;
	game.run("createVantorNews(10.9, 20.5, 300.7, 200.2)");
	pf::WebView* view = game.host->getWebView();
	ASSERT_TRUE(view);
	const struct
	{
		bool ok;
		const char* title;
		const char* loaded;
	} cases[] = {
		{true, "Vantor News [hjsdu]", "true"},
		{true, "Vantor News [hjsdu] ", "false"},
		{true, "vantor news [hjsdu]", "false"},
		{true, "Other page", "false"},
		{false, "", "false"},
	};
	for (const auto& c : cases)
	{
		// Cleared first, so a value left by the row before cannot meet this row's expectation:
		// "false" has to be written by the callback, as an untouched global would read "nil".
		game.run("vantorNewsURLIsLoaded = nil");
		game.host->onUrlLoadCompleted(c.ok, c.title, view);
		EXPECT_EQ(c.loaded, game.value("vantorNewsURLIsLoaded")) << c.title;
	}
	// A load cancelled while the news is displayed reports the page's title: still loaded.
	view->impl()->didFinishLoad("http://127.0.0.1/news", "Vantor News [hjsdu]");
	view->impl()->didFailLoad(pf::WebViewImpl::ERROR_DOMAIN_URL_LOADING, pf::WebViewImpl::ERROR_CANCELLED);
	// The last row left the global at "false", so "true" here can only come from the two calls
	// above.
	EXPECT_EQ("true", game.value("vantorNewsURLIsLoaded"));
	EXPECT_EQ(pf::WebViewObserver::LINK_OPEN_OUTSIDE, game.host->onLinkClicked("http://127.0.0.1/story", view));
}

TEST(MediaTest, NewsFunctionsActOnlyWhileAViewExists)
{
	ServiceHost game;
	game.run("vantorNewsURLIsLoaded = 'before'; loadVantorNewsContent('http://127.0.0.1:9/'); reloadVantorNewsContent(); "
		"showVantorNews(); hideVantorNews(); destroyVantorNews()");
	// Without a view the calls raise no error and write neither global: one keeps the script's own
	// value, the other stays unset.
	EXPECT_EQ("before", game.value("vantorNewsURLIsLoaded"));
	EXPECT_EQ("nil", game.value("vantorNewsIsShown"));
	EXPECT_FALSE(game.host->getWebView());

	game.run("createVantorNews(10.9, 20.5, 300.7, 200.2)");
	pf::WebView* first = game.host->getWebView();
	game.run("createVantorNews(0, 0, 50, 50); showVantorNews()");
	EXPECT_EQ(first, game.host->getWebView()) << "a second view is not made";
	EXPECT_EQ("true", game.value("vantorNewsIsShown"));
	game.run("destroyVantorNews()");
	EXPECT_EQ("true", game.value("vantorNewsIsShown")) << "destroying leaves the flags";
	game.run("createVantorNews(1, 2, 3, 4)");
	// Checked only for being there, not against first: a new object may be given the address of a
	// destroyed one.
	EXPECT_NE(nullptr, game.host->getWebView());
	game.run("hideVantorNews()");
	EXPECT_EQ("false", game.value("vantorNewsIsShown"));
}

TEST(MediaTest, VideoPausesTheGameUntilTheMovieHasPlayed)
{
	// The last argument, 0, keeps a driver that the environment already names.
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	ServiceHost game;
	const pftest::ClipSpec clip = {64, 48, 10, 5, 22050};
	ASSERT_TRUE(pftest::writeClip(game.folder.file("data/movie.avi"), clip));
	game.run("playVideo('movie.avi'); note('playVideo returned')");
	game.pump();
	const auto log = game.events();
	// "playVideo returned" stands before "startUpdate": the script goes on at once, while the game
	// stays paused until the movie is over.
	EXPECT_TRUE(inOrder(log, {"stopUpdate", "gamePaused", "activateAudio 0", "playVideo returned", "startUpdate",
		"gameResumed", "activateAudio 1", "activateAudio 1"})) << joined(log);
	EXPECT_EQ(1, std::count(log.begin(), log.end(), "gameResumed")) << joined(log);
}

TEST(MediaTest, AlertBoxWaitsForTheUserAndNeedsNoSystemPopup)
{
	ServiceHost game("showSystemPopup = nil");
	game.run("showAlertBox('Level locked', 'Win level 2 first.'); note('returned')");
	const auto log = game.events();
	// Here the order is the reverse of the video's: the alert is logged before the script's next
	// statement runs.
	EXPECT_TRUE(inOrder(log, {"alert Level locked: Win level 2 first. [Ok]", "returned"})) << joined(log);
}

} // namespace
