#ifndef ADMOB_H
#define ADMOB_H

#include <gr/Context.h>

class GameLua;
class NexageAd;
class NexageInterstitialAd;

namespace framework
{
class App;
class OSInterface;
}

/**
 * The advertising wrapper of the lite edition: a 320 by 50 banner in the
 * position "banner_ingame" and a full-screen interstitial in the position
 * "interstitial_preapp", through the ad-mediation client. Results reach the
 * script host. A plain object owned by the application.
 *
 * Its two controllers (banner and interstitial) are the process's, kept in
 * globals: each wrapper made replaces them.
 */
class Admob
{
public:
	Admob(framework::App* app, GameLua* gameLua, gr::Context* context);

	/** Does nothing: the controllers and the client stay for the process. */
	~Admob();

	/** Hands the orientation to the banner controller; needs no wrapper object. */
	static void setOrientation(gr::Context::OrientationType orientation);

	void showAd();
	void hideAd();

	/** Holds back the first banner request that follows an interstitial request, until it closes. */
	void requestAd();

	void requestVideoAd();
	void requestAndShowVideo();
	void showVideoAd();

	/** The end of an interstitial: the frames run again. */
	void resumeUpdate();

	GameLua* gameLua() const { return m_gameLua; }
	gr::Context* context() const { return m_context; }
	framework::OSInterface* os() const;

private:
	friend class NexageAd;
	friend class NexageInterstitialAd;

	GameLua* m_gameLua;
	/** The application (the game's GameApp); its OS interface holds and restarts the frames. */
	framework::App* m_app;
	gr::Context* m_context;
	bool m_videoRequested;
	bool m_bannerRequestPending;

	/** An interstitial is over, one way or another: a banner request it held back goes out now. */
	void releaseHeldBanner();

	Admob(const Admob&) = delete;
	Admob& operator=(const Admob&) = delete;
};

#endif
