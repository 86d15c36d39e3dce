/*
 * Stands in for an ad network by answering requests with failure. One shared client creates the
 * banners and interstitials, and these report failure to their delegates through calls posted to
 * pf::PostedCalls, not directly. Banners take the delegate last given to initialise, while an
 * interstitial gets its own.
 */
#include <linux/NoFillAdClient.h>
#include <pf/linux/PostedCalls.h>

// The installed client; the no-fill client is made on first use.
static lang::Ptr<AdMediationClient>& installed()
{
	static lang::Ptr<AdMediationClient> s_client;
	return s_client;
}

AdMediationClient* AdMediationClient::shared()
{
	// After setShared(nullptr) this test succeeds again, so the next call installs a fresh no-fill
	// client.
	if (!installed())
		installed() = new NoFillAdClient;
	return installed();
}

void AdMediationClient::setShared(AdMediationClient* client)
{
	installed() = client;
}

namespace
{

class NoFillBanner : public BannerAd
{
public:
	NoFillBanner(AdMediationDelegate* delegate, const AdRect& frame) : m_delegate(delegate), m_view(new AdView(frame)) {}

	AdView* view() override { return m_view; }

	// Without a network a refresh could only fail again, so none is scheduled.
	void setRefreshInterval(int) override {}

	void rollover() override
	{
		AdMediationDelegate* delegate = m_delegate;
		// The captured reference keeps the banner alive until the posted call has run. The
		// delegate is a raw pointer and must itself live that long.
		lang::Ptr<NoFillBanner> self(this);
		pf::PostedCalls::post([self, delegate]() {
			if (delegate)
				delegate->bannerFailed();
		});
	}

private:
	AdMediationDelegate* m_delegate;
	lang::Ptr<AdView> m_view;
};

class NoFillInterstitial : public InterstitialAd
{
public:
	explicit NoFillInterstitial(InterstitialAdDelegate* delegate) : m_delegate(delegate) {}

	void getAd() override
	{
		InterstitialAdDelegate* delegate = m_delegate;
		lang::Ptr<NoFillInterstitial> self(this);
		pf::PostedCalls::post([self, delegate]() {
			if (delegate)
				delegate->interstitialFailed();
		});
	}

	bool isAdLoaded() const override { return false; }

	void show() override {}

private:
	InterstitialAdDelegate* m_delegate;
};

} // namespace

NoFillAdClient::NoFillAdClient() : m_delegate(nullptr)
{
}

void NoFillAdClient::initialise(AdMediationDelegate* delegate, const lang::String&, bool)
{
	m_delegate = delegate;
}

void NoFillAdClient::setLoggerOutput(bool)
{
}

void NoFillAdClient::addCustomParameter(const lang::String&, const lang::String&)
{
}

void NoFillAdClient::setCurrentViewController(void*)
{
}

lang::Ptr<BannerAd> NoFillAdClient::adView(const lang::String&, const AdRect& frame)
{
	// The banner copies the delegate now: one made before initialise holds null, and its rollover
	// reports nothing.
	return lang::Ptr<BannerAd>(new NoFillBanner(m_delegate, frame));
}

lang::Ptr<InterstitialAd> NoFillAdClient::createInterstitial(const lang::String&, InterstitialAdDelegate* delegate)
{
	return lang::Ptr<InterstitialAd>(new NoFillInterstitial(delegate));
}
