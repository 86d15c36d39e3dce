/*
 * Stands in for an ad network that a test drives by hand. Requests made on the client, its banner
 * or its interstitial append text to the client's one calls vector, so entries from all of them
 * keep their relative order. Answers travel the other way, from the test through the delegates
 * that initialise and createInterstitial store, so those must have run before an answer is played.
 */
#include "ScriptedAdClient.h"

namespace servicestest
{

namespace
{

class ScriptedBanner : public BannerAd
{
public:
	// The client is held by raw pointer and must outlive the banner.
	ScriptedBanner(ScriptedAdClient* client, const AdRect& frame) : m_client(client), m_view(new AdView(frame)) {}
	AdView* view() override { return m_view; }
	void setRefreshInterval(int seconds) override { m_client->calls.push_back("refresh " + std::to_string(seconds)); }
	void rollover() override { m_client->calls.push_back("rollover"); }

private:
	ScriptedAdClient* m_client;
	lang::Ptr<AdView> m_view;
};

class ScriptedInterstitial : public InterstitialAd
{
public:
	explicit ScriptedInterstitial(ScriptedAdClient* client) : m_client(client) {}
	void getAd() override { m_client->calls.push_back("getAd"); }
	// Read from the client at each call, so an interstitial handed out earlier follows later
	// arrivals and closings.
	bool isAdLoaded() const override { return m_client->interstitialLoaded; }
	// A network's interstitial announces itself as it covers the screen.
	void show() override
	{
		m_client->calls.push_back("show");
		m_client->interstitialDelegate->interstitialWillBegin();
	}

private:
	ScriptedAdClient* m_client;
};

} // namespace

void ScriptedAdClient::initialise(AdMediationDelegate* d, const lang::String& publisher, bool locationAware)
{
	delegate = d;
	publisherID = publisher.c_str();
	calls.push_back(std::string("initialise location ") + (locationAware ? "on" : "off"));
}

void ScriptedAdClient::setLoggerOutput(bool on)
{
	calls.push_back(std::string("logger ") + (on ? "on" : "off"));
}

void ScriptedAdClient::addCustomParameter(const lang::String& key, const lang::String& value)
{
	calls.push_back(std::string("parameter ") + key.c_str() + "=" + value.c_str());
}

void ScriptedAdClient::setCurrentViewController(void*)
{
	calls.push_back("viewController");
}

lang::Ptr<BannerAd> ScriptedAdClient::adView(const lang::String& position, const AdRect& frame)
{
	calls.push_back(std::string("adView ") + position.c_str());
	// A second request replaces the banner kept here, and bannerView() then gives the newer one's
	// view.
	banner = new ScriptedBanner(this, frame);
	return banner;
}

lang::Ptr<InterstitialAd> ScriptedAdClient::createInterstitial(const lang::String& position, InterstitialAdDelegate* d)
{
	calls.push_back(std::string("interstitial ") + position.c_str());
	interstitialDelegate = d;
	return lang::Ptr<InterstitialAd>(new ScriptedInterstitial(this));
}

int ScriptedAdClient::count(const std::string& call) const
{
	// Entries must match whole: "refresh" does not count "refresh 30".
	int n = 0;
	for (const std::string& c : calls)
		n += c == call ? 1 : 0;
	return n;
}

void ScriptedAdClient::interstitialArrives()
{
	// Set before the callback, so a delegate that asks isAdLoaded() from inside it already gets
	// true.
	interstitialLoaded = true;
	interstitialDelegate->interstitialReady();
}

void ScriptedAdClient::interstitialCloses()
{
	interstitialLoaded = false;
	interstitialDelegate->interstitialClosed();
}

} // servicestest
