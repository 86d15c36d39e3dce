// The advertising wrapper on Linux with its two controllers, the banner's and the
// interstitial's, which talk to the ad-mediation client and hear its callbacks.
#include "../Admob.h"
#include <framework/App.h>
#include <GameLua.h>
#include <linux/AdMediationClient.h>
#include <framework/OSInterface.h>
#include <lang/Array.h>
#include <lang/Debug.h>
#include <linux/ServiceSettings.h>

/** The banner's controller: the client's delegate for "banner_ingame". */
class NexageAd : public lang::Object, public AdMediationDelegate
{
public:
	NexageAd(Admob* ad, int orientation) :
		m_ad(ad), m_adFrame{0.f, 0.f, 320.f, 50.f}, m_orientation(orientation), m_simulateLandscapeOrientation(false)
	{
	}

	/** Gets the banner for its position; the banner starts hidden. */
	void loadView()
	{
		m_adView = AdMediationClient::shared()->adView("banner_ingame", m_adFrame);
		m_adView->view()->setHidden(true);
		m_adView->setRefreshInterval(360);
	}

	void showAd()
	{
		lang::Debug::printf("Ad Wrapper: Showing a banner.\n");
		setBannerTransform();
		m_adView->view()->setHidden(false);
	}

	void hideAd()
	{
		lang::Debug::printf("Ad Wrapper: Hiding a banner.\n");
		m_adView->view()->setHidden(true);
		resetBannerTransform();
		if (m_ad)
			m_ad->gameLua()->hidingFinished();
	}

	void requestAd()
	{
		lang::Debug::printf("Ad Wrapper: Requesting a banner.\n");
		m_adView->rollover();
	}

	void setOrientationType(int orientation)
	{
		m_orientation = orientation;
		if (!m_adView->view()->isHidden())
			setBannerTransform();
	}

	/** Turns the banner a quarter and lays it along the screen's edge for landscape play. */
	void setBannerTransform()
	{
		AdView* view = m_adView->view();
		const float bw = m_adFrame.width;
		const float bh = m_adFrame.height;
		float sw = 0.f, sh = 0.f;
		mainScreenSize(&sw, &sh);
		const AdRect v = view->bounds();
		const float quarter = 1.5707964f;
		if (m_orientation == gr::Context::ORIENTATION_90)
		{
			view->setTransform(AdTransform::translation(-0.5f * v.width - v.x, -0.5f * v.height - v.y)
				.rotated(quarter)
				.translated(v.x + 0.5f * v.width, v.y - sw + 0.5f * v.height));
			view->setFrame(AdRect{sw - bh, sh - bw, bh, bw});
		}
		else if (m_orientation == gr::Context::ORIENTATION_270)
		{
			view->setTransform(AdTransform::translation(-0.5f * v.width - v.x, -0.5f * v.height - v.y + sh)
				.rotated(-quarter)
				.translated(v.x + 0.5f * v.width, v.y + 0.5f * v.height));
			view->setFrame(AdRect{0.f, 0.f, bh, bw});
		}
	}

	void resetBannerTransform()
	{
		m_adView->view()->setTransform(AdTransform::identity());
		m_adView->view()->setFrame(m_adFrame);
	}

	/** Only the two landscape interface orientations. */
	bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == 3 || orientation == 4; }

	void setSimulateLandscapeOrientation(bool simulate) { m_simulateLandscapeOrientation = simulate; }

	/** The wrapper is gone: callbacks that still come reach nobody. */
	void detach() { m_ad = nullptr; }

	int currentInterfaceOrientation() override
	{
		if (m_simulateLandscapeOrientation)
			return m_orientation == gr::Context::ORIENTATION_90 ? 3 : 4;
		return m_orientation == gr::Context::ORIENTATION_90 ? 1 : 2;
	}

	void bannerReceived() override
	{
		lang::Debug::printf("Ad Wrapper: Received a banner.\n");
		if (m_ad)
			m_ad->gameLua()->requestAdCallback(true);
	}

	void bannerFailed() override
	{
		lang::Debug::printf("Ad Wrapper: Failed to receive a banner.\n");
		if (m_ad)
			m_ad->gameLua()->requestAdCallback(false);
	}

	void networkFailed() override {}

	void bannerSizeChanged() override {}

	void fullScreenPageWillClose() override
	{
		hideAd();
		if (!m_ad)
			return;
		m_ad->releaseHeldBanner();
		m_ad->gameLua()->fullScreenAdDisappeared(true);
	}

private:
	Admob* m_ad;
	lang::Ptr<BannerAd> m_adView;
	AdRect m_adFrame;
	int m_orientation;
	bool m_simulateLandscapeOrientation;

	/** The main screen in portrait, as the phone's screen bounds are. */
	void mainScreenSize(float* width, float* height) const
	{
		gr::Context* context = m_ad ? m_ad->context() : nullptr;
		if (!context)
			return;
		const bool turned =
			context->orientation() == gr::Context::ORIENTATION_90 || context->orientation() == gr::Context::ORIENTATION_270;
		*width = static_cast<float>(turned ? context->height() : context->width());
		*height = static_cast<float>(turned ? context->width() : context->height());
	}
};

/** The interstitial's controller: the client's delegate for "interstitial_preapp". */
class NexageInterstitialAd : public lang::Object, public InterstitialAdDelegate
{
public:
	explicit NexageInterstitialAd(Admob* ad) : m_ad(ad), m_showImmediately(false)
	{
		m_videoAd = AdMediationClient::shared()->createInterstitial("interstitial_preapp", this);
	}

	void requestVideoAd(bool showImmediately)
	{
		m_showImmediately = showImmediately;
		m_videoAd->getAd();
	}

	void showVideoAd()
	{
		if (m_videoAd->isAdLoaded())
			m_videoAd->show();
	}

	void detach() { m_ad = nullptr; }

	void interstitialReady() override
	{
		if (m_showImmediately)
			m_videoAd->show();
		else if (m_ad)
			m_ad->gameLua()->setVideoReady(true);
	}

	void interstitialFailed() override { failed(); }

	void interstitialWillBegin() override;

	void interstitialClosed() override
	{
		if (!m_ad)
			return;
		m_ad->releaseHeldBanner();
		m_ad->gameLua()->fullScreenAdDisappeared(false);
		m_ad->resumeUpdate();
		m_ad->m_videoRequested = false;
		m_ad->gameLua()->setVideoReady(false);
	}

	void interstitialFailedToDisplay() override { failed(); }

private:
	Admob* m_ad;
	lang::Ptr<InterstitialAd> m_videoAd;
	bool m_showImmediately;

	/**
	 * No interstitial comes: nothing is left requested, and a banner request held
	 * back for it goes out now instead of waiting for a close that never comes.
	 */
	void failed()
	{
		if (!m_ad)
			return;
		m_ad->releaseHeldBanner();
		m_ad->gameLua()->setVideoReady(false);
	}
};

// The process's controllers. Replaced ones are kept, detached, since the client may
// still hold them as its delegates.
static lang::Ptr<NexageAd> gNexageAdd;
static lang::Ptr<NexageInterstitialAd> gNexageInterstitialAd;
static lang::Array<lang::Ptr<lang::Object> > s_retiredControllers;

void NexageInterstitialAd::interstitialWillBegin()
{
	if (gNexageAdd)
		gNexageAdd->setSimulateLandscapeOrientation(true);
	// Held frames deactivate the game and its sound: the scripts hear "gamePaused".
	if (m_ad)
		m_ad->os()->stopUpdate();
}

Admob::Admob(framework::App* app, GameLua* gameLua, gr::Context* context) :
	m_gameLua(gameLua), m_app(app), m_context(context), m_videoRequested(false), m_bannerRequestPending(false)
{
	if (gNexageAdd)
	{
		gNexageAdd->detach();
		s_retiredControllers.add(lang::Ptr<lang::Object>(gNexageAdd.ptr()));
	}
	gNexageAdd = new NexageAd(this, context ? context->orientation() : gr::Context::ORIENTATION_270);
	AdMediationClient* client = AdMediationClient::shared();
	client->initialise(gNexageAdd, ServiceSettings::adPublisherID(), false);
	client->setLoggerOutput(false);
	client->addCustomParameter("cn", "game");
	client->setCurrentViewController(app);
	gNexageAdd->loadView();
	if (gNexageInterstitialAd)
	{
		gNexageInterstitialAd->detach();
		s_retiredControllers.add(lang::Ptr<lang::Object>(gNexageInterstitialAd.ptr()));
	}
	gNexageInterstitialAd = new NexageInterstitialAd(this);
}

Admob::~Admob()
{
	// The controllers stay; they only stop reaching this wrapper and its host.
	if (gNexageAdd)
		gNexageAdd->detach();
	if (gNexageInterstitialAd)
		gNexageInterstitialAd->detach();
}

framework::OSInterface* Admob::os() const
{
	return m_app->os();
}

void Admob::setOrientation(gr::Context::OrientationType orientation)
{
	if (gNexageAdd)
		gNexageAdd->setOrientationType(orientation);
}

void Admob::showAd()
{
	gNexageAdd->showAd();
}

void Admob::hideAd()
{
	gNexageAdd->hideAd();
}

void Admob::requestAd()
{
	if (m_videoRequested && !m_bannerRequestPending)
	{
		m_videoRequested = false;
		m_bannerRequestPending = true;
		return;
	}
	m_bannerRequestPending = false;
	gNexageAdd->requestAd();
}

void Admob::requestVideoAd()
{
	m_videoRequested = true;
	gNexageInterstitialAd->requestVideoAd(false);
}

void Admob::requestAndShowVideo()
{
	m_videoRequested = true;
	gNexageInterstitialAd->requestVideoAd(true);
}

void Admob::showVideoAd()
{
	gNexageInterstitialAd->showVideoAd();
}

void Admob::releaseHeldBanner()
{
	m_videoRequested = false;
	if (m_bannerRequestPending)
	{
		m_bannerRequestPending = false;
		gNexageAdd->requestAd();
	}
}

void Admob::resumeUpdate()
{
	gNexageAdd->setSimulateLandscapeOrientation(false);
	os()->startUpdate();
	// The phone turns its status bar to match the game here; Linux has no status bar.
}
