// The news view, the full-screen video and the alert box, as the scripts use them,
// and the host's observer side of the web view and the video player.
#include <GameLua.h>

#include <framework/App.h>
#include <framework/OSInterface.h>
#include <lang/Integer.h>
#include <pf/AlertBox.h>
#include <pf/VideoPlayer.h>
#include <pf/WebView.h>

namespace
{

// The page the news view is meant to show; any other title is not the news.
const char* const s_newsTitle = "Vantor News [hjsdu]";

} // namespace

void GameLua::showAlertBox(lang::String title, lang::String message)
{
	lang::Ptr<pf::AlertBox> box(new pf::AlertBox);
	if (box->show(title, message, pf::AlertBox::TYPE_OK, nullptr) == -1)
		call("showSystemPopup", title, message);
}

void GameLua::playVideo(lang::String file)
{
	if (!m_videoPlayer->playFullscreen(m_app->path(file), this))
		return;
	// Held frames deactivate the game: the scripts hear "gamePaused" until the movie ends.
	m_app->os()->stopUpdate();
	m_app->activateAudio(false);
}

void GameLua::videoPlayEnded()
{
	m_app->os()->startUpdate();
	m_app->activateAudio(true);
}

void GameLua::createVantorNews(float x, float y, float width, float height)
{
	if (m_newsView)
		return;
	m_newsView = new pf::WebView(lang::Integer::fromDouble(x), lang::Integer::fromDouble(y),
		lang::Integer::fromDouble(width), lang::Integer::fromDouble(height));
	m_newsView->setObserver(this);
}

void GameLua::destroyVantorNews()
{
	m_newsView = nullptr;
}

void GameLua::loadVantorNewsContent(lang::String url)
{
	if (!m_newsView)
		return;
	setBoolean("vantorNewsURLIsLoaded", false);
	m_newsView->loadUrl(url);
}

void GameLua::reloadVantorNewsContent()
{
	if (!m_newsView)
		return;
	setBoolean("vantorNewsURLIsLoaded", false);
	m_newsView->reload();
}

void GameLua::showVantorNews()
{
	if (!m_newsView)
		return;
	m_newsView->show();
	setBoolean("vantorNewsIsShown", true);
}

void GameLua::hideVantorNews()
{
	if (!m_newsView)
		return;
	m_newsView->hide();
	setBoolean("vantorNewsIsShown", false);
}

void GameLua::onUrlLoadCompleted(bool ok, const lang::String& title, pf::WebView*)
{
	setBoolean("vantorNewsURLIsLoaded", ok && title == s_newsTitle);
}

int GameLua::onLinkClicked(const lang::String&, pf::WebView*)
{
	// Every tapped link opens in the system browser; the news page stays.
	return LINK_OPEN_OUTSIDE;
}

void GameLua::callLuaFunction(const lang::String&)
{
	// A page cannot call into the scripts.
}
