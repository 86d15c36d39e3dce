#ifndef PF_WEBVIEWOBSERVER_H
#define PF_WEBVIEWOBSERVER_H

#include <lang/String.h>

namespace pf
{

class WebView;

/** Implemented by the user of a web view: hears page loads, decides about links, takes bridge calls. */
class WebViewObserver
{
public:
	/** What onLinkClicked answers; any other value loads the link in the view. */
	enum LinkAction : int
	{
		LINK_REFUSE = 0,
		LINK_OPEN_OUTSIDE = 2,
	};

	WebViewObserver() : m_webView(nullptr) {}
	virtual ~WebViewObserver();

	/** A load ended: ok with the page's title, or failed with an empty text. */
	virtual void onUrlLoadCompleted(bool ok, const lang::String& text, WebView* view) = 0;

	/** A link was clicked in the page: LINK_REFUSE, LINK_OPEN_OUTSIDE or anything else to load it in the view. */
	virtual int onLinkClicked(const lang::String& url, WebView* view) = 0;

	/** The page asked for a native function through a "js-call:" URL. */
	virtual void callLuaFunction(const lang::String& name) = 0;

	/** The web view this observer was given to. */
	WebView* getWebView() const { return m_webView; }

private:
	friend class WebView;
	WebView* m_webView;
};

} // pf

#endif
