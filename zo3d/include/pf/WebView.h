#ifndef PF_WEBVIEW_H
#define PF_WEBVIEW_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace pf
{

class WebViewImpl;
class WebViewObserver;

/**
 * A web page in a rectangle over the game, starting invisible. Pages call
 * native code by loading "js-call:" URLs; loads and clicked links go to the
 * observer.
 */
class WebView : public lang::Object
{
public:
	/** The rectangle in points of the portrait screen; the view turns a quarter for landscape. */
	WebView(int x, int y, int w, int h);
	~WebView() override;

	void loadUrl(const lang::String& url);

	/** A null observer is ignored: the previous one stays. */
	void setObserver(WebViewObserver* observer);

	/** Fades the view in over 0.5 s. */
	void show();

	/** Hides the view at once; the page stays loaded. */
	void hide();

	/** Loads the current page again. */
	void reload();

	WebViewImpl* impl() const { return m_impl; }

private:
	lang::Ptr<WebViewImpl> m_impl;
};

} // pf

#endif
