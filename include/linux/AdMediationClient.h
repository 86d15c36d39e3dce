#ifndef LINUX_ADMEDIATIONCLIENT_H
#define LINUX_ADMEDIATIONCLIENT_H

#include <linux/AdView.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

/**
 * Hears the ad-mediation client's banner news; the game's banner controller.
 * Every callback arrives on the main thread between frames.
 */
class AdMediationDelegate
{
public:
	/** The interface orientation the client lays full-screen pages out in (1 to 4, portrait first). */
	virtual int currentInterfaceOrientation() = 0;
	virtual void bannerReceived() = 0;
	virtual void bannerFailed() = 0;
	virtual void networkFailed() = 0;
	virtual void bannerSizeChanged() = 0;
	/** The full-screen page that a tapped banner opened is about to close. */
	virtual void fullScreenPageWillClose() = 0;

protected:
	~AdMediationDelegate() {}
};

/** Hears what becomes of an interstitial; the game's interstitial controller. */
class InterstitialAdDelegate
{
public:
	virtual void interstitialReady() = 0;
	virtual void interstitialFailed() = 0;
	virtual void interstitialWillBegin() = 0;
	virtual void interstitialClosed() = 0;
	virtual void interstitialFailedToDisplay() = 0;

protected:
	~InterstitialAdDelegate() {}
};

/** The banner of one position, with the view it shows in. */
class BannerAd : public lang::Object
{
public:
	virtual AdView* view() = 0;
	/** Seconds between the banner's own refreshes. */
	virtual void setRefreshInterval(int seconds) = 0;
	/** Asks for a new banner now; the answer comes through the delegate. */
	virtual void rollover() = 0;
};

/** A full-screen advertisement of one position. */
class InterstitialAd : public lang::Object
{
public:
	/** Asks for an advertisement; the answer comes through the interstitial's delegate. */
	virtual void getAd() = 0;
	virtual bool isAdLoaded() const = 0;
	/** Covers the screen with the loaded advertisement. */
	virtual void show() = 0;
};

/**
 * The ad-mediation client: one shared instance that serves banner and
 * interstitial positions. On Linux no ad network exists, so the shared
 * instance is NoFillAdClient unless another one was installed.
 */
class AdMediationClient : public lang::Object
{
public:
	static AdMediationClient* shared();

	/** Installs a client for every later use (tests); null brings the platform's client back. */
	static void setShared(AdMediationClient* client);

	/** The publisher identifier is the client's alone: it is written nowhere. */
	virtual void initialise(AdMediationDelegate* delegate, const lang::String& publisherID, bool locationAware) = 0;
	virtual void setLoggerOutput(bool on) = 0;
	/** A key and value sent with every request. */
	virtual void addCustomParameter(const lang::String& key, const lang::String& value) = 0;
	/** Whether full-screen advertisements have a screen to be presented on. */
	virtual void setCurrentViewController(void* controller) = 0;
	virtual lang::Ptr<BannerAd> adView(const lang::String& position, const AdRect& frame) = 0;
	virtual lang::Ptr<InterstitialAd> createInterstitial(const lang::String& position,
		InterstitialAdDelegate* delegate) = 0;
};

#endif
