// The advertising's script glue: the script functions that drive the ad wrapper and
// the callbacks through which its controllers reach the scripts.
#include <GameLua.h>

#include "Admob.h"

// Script functions. In an edition without advertising there is no wrapper and they
// change nothing but the scripts' own record.

void GameLua::showAdvertisement()
{
	if (m_admob)
		m_admob->showAd();
}

void GameLua::hideAdvertisement()
{
	if (m_admob)
		m_admob->hideAd();
}

void GameLua::showVideoAdvertisement()
{
	if (m_admob)
		m_admob->showVideoAd();
}

void GameLua::requestVideoAd()
{
	if (m_admob)
		m_admob->requestVideoAd();
}

void GameLua::requestAndShowVideo()
{
	if (m_admob)
		m_admob->requestAndShowVideo();
}

void GameLua::requestAd()
{
	if (m_admob)
		m_admob->requestAd();
	setBoolean("adRequested", true);
}

void GameLua::enableiAds()
{
}

void GameLua::disableiAds()
{
}

// The controllers' callbacks

void GameLua::requestAdCallback(bool received)
{
	call(received ? "requestAdSuccesful" : "requestAdFailed");
}

void GameLua::fullScreenAdDisappeared(bool ad)
{
	if (ad)
	{
		setBoolean("isShowingAd", false);
		call("fullScreenAdDismissed");
	}
	else
	{
		call("fullScreenVideoDismissed");
	}
}

void GameLua::hidingFinished()
{
	setBoolean("isShowingAd", false);
	setBoolean("adRequested", true);
	if (m_admob)
		m_admob->requestAd();
}

void GameLua::setVideoReady(bool ready)
{
	setBoolean("videoReady", ready);
}
