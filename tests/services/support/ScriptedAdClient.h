#ifndef SERVICESTEST_SCRIPTEDADCLIENT_H
#define SERVICESTEST_SCRIPTEDADCLIENT_H

#include <linux/AdMediationClient.h>
#include <string>
#include <vector>

namespace servicestest
{

/**
 * An ad-mediation client whose network the test plays: it records every call
 * the game makes ("rollover", "getAd", "show", ...) and answers only when the
 * test says so, through the same delegate callbacks a network's answer takes.
 */
class ScriptedAdClient : public AdMediationClient
{
public:
	std::vector<std::string> calls;
	AdMediationDelegate* delegate = nullptr;
	InterstitialAdDelegate* interstitialDelegate = nullptr;
	lang::Ptr<BannerAd> banner;
	bool interstitialLoaded = false;
	std::string publisherID;

	void initialise(AdMediationDelegate* d, const lang::String& publisher, bool locationAware) override;
	void setLoggerOutput(bool on) override;
	void addCustomParameter(const lang::String& key, const lang::String& value) override;
	void setCurrentViewController(void* controller) override;
	lang::Ptr<BannerAd> adView(const lang::String& position, const AdRect& frame) override;
	lang::Ptr<InterstitialAd> createInterstitial(const lang::String& position, InterstitialAdDelegate* d) override;

	/** How often a call was made. */
	int count(const std::string& call) const;

	// The network's answers.
	void bannerArrives() { delegate->bannerReceived(); }
	void bannerFails() { delegate->bannerFailed(); }
	void bannerPageCloses() { delegate->fullScreenPageWillClose(); }
	void interstitialArrives();
	void interstitialFails() { interstitialDelegate->interstitialFailed(); }
	void interstitialCannotDisplay() { interstitialDelegate->interstitialFailedToDisplay(); }
	void interstitialCloses();

	/** The banner's view. */
	AdView* bannerView() const { return banner ? banner->view() : nullptr; }
};

} // servicestest

#endif
