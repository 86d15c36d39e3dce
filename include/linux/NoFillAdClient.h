#ifndef LINUX_NOFILLADCLIENT_H
#define LINUX_NOFILLADCLIENT_H

#include <linux/AdMediationClient.h>

/**
 * The ad-mediation client on Linux, where no ad network exists: every banner
 * request is answered with no fill and every interstitial request with none
 * ready, each on the main thread's next turn, as a network's answer would
 * come. Nothing is ever shown.
 */
class NoFillAdClient : public AdMediationClient
{
public:
	NoFillAdClient();

	void initialise(AdMediationDelegate* delegate, const lang::String& publisherID, bool locationAware) override;
	void setLoggerOutput(bool on) override;
	void addCustomParameter(const lang::String& key, const lang::String& value) override;
	void setCurrentViewController(void* controller) override;
	lang::Ptr<BannerAd> adView(const lang::String& position, const AdRect& frame) override;
	lang::Ptr<InterstitialAd> createInterstitial(const lang::String& position, InterstitialAdDelegate* delegate) override;

private:
	AdMediationDelegate* m_delegate;
};

#endif
