#ifndef PF_WEBVIEWIMPL_H
#define PF_WEBVIEWIMPL_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <pf/OrientationObserver.h>

namespace pf
{

class WebViewObserver;
class PageLoad;

/**
 * The web view's platform side. There is no page engine on Linux: pages are
 * fetched over HTTP and their titles read, but nothing is drawn. The load
 * decisions, the bridge and the orientation transform are those a page engine
 * would be driven by.
 */
class WebViewImpl : public lang::Object, public OrientationObserver
{
public:
	/** How a navigation came about; the values a page engine reports. */
	enum NavigationType : int
	{
		NAVIGATION_LINK_CLICKED = 0,
		NAVIGATION_FORM_SUBMITTED = 1,
		NAVIGATION_BACK_FORWARD = 2,
		NAVIGATION_RELOAD = 3,
		NAVIGATION_FORM_RESUBMITTED = 4,
		NAVIGATION_OTHER = 5,
	};

	/** Where a load error comes from. */
	enum ErrorDomain : int
	{
		ERROR_DOMAIN_URL_LOADING = 0,
		ERROR_DOMAIN_OTHER = 1,
	};

	enum
	{
		/** The URL-loading code of a load cancelled by a newer one. */
		ERROR_CANCELLED = -999,
		/** The URL-loading code of a load that could not be completed. */
		ERROR_CANNOT_LOAD = -1004,
		/** Largest page taken. */
		MAX_PAGE_SIZE = 1024 * 1024,
		/** Bound on one page load, connection included. */
		LOAD_DEADLINE_MILLIS = 15 * 1000,
	};

	/** A 2-D affine transform mapping row vectors: (x, y) -> (a x + c y + tx, b x + d y + ty). */
	struct Transform
	{
		float a, b, c, d, tx, ty;
	};

	/** The frame rectangle in points. */
	struct Rect
	{
		float x, y, width, height;
	};

	/** Defines the page's callLuaFunction; evaluated after every finished load by a page engine. */
	static const char* const BRIDGE_SCRIPT;

	/** Takes the frame rectangle and applies gCurrentOrientation to it. */
	explicit WebViewImpl(const Rect& rect);
	~WebViewImpl() override;

	void onOrientationChanged(OrientationType orientation) override;

	void setObserver(WebViewObserver* observer);
	WebViewObserver* observer() const { return m_observer; }

	/** Starts fetching the URL on a worker thread; the outcome reaches the observer in a later event-loop turn. */
	void loadUrl(const lang::String& url);
	void reload();
	void show();
	void hide();

	/**
	 * Whether a page may load url. "js-call:" URLs become callLuaFunction when
	 * they come from a page of the origin the game loaded, and never load;
	 * clicked links ask the observer, and one it sends outside opens in the
	 * system browser only when it is http or https.
	 * @param pageUrl The page that asks (empty for the game itself).
	 */
	bool shouldStartLoad(const lang::String& url, NavigationType type, const lang::String& pageUrl);

	/** A page has loaded: it becomes the current page and the observer hears its title. */
	void didFinishLoad(const lang::String& url, const lang::String& title);

	/** A load failed: a cancelled load counts as completed with the current title. */
	void didFailLoad(ErrorDomain domain, int code);

	const Rect& viewRect() const { return m_rect; }
	const Transform& transform() const { return m_transform; }
	float alpha() const { return m_alpha; }
	/** Length of the running fade, 0 when the last change was immediate. */
	float fadeSeconds() const { return m_fadeSeconds; }
	const lang::String& currentUrl() const { return m_pageUrl; }
	const lang::String& title() const { return m_title; }

	/** Decodes %XX escapes; a malformed escape stays as it stands. */
	static lang::String percentDecode(const lang::String& text);

	/** "scheme://host[:port]" in lower case, or empty when the URL has no host. */
	static lang::String originOf(const lang::String& url);

	/** The portrait screen in points: every supported device profile has this size. */
	static const float SCREEN_WIDTH;
	static const float SCREEN_HEIGHT;

private:
	friend class PageLoad;

	Rect m_rect;
	Transform m_transform;
	float m_alpha;
	float m_fadeSeconds;
	WebViewObserver* m_observer;
	/** The URL the game loaded: its origin may call native code. */
	lang::String m_gameUrl;
	/** The page shown now and its title. */
	lang::String m_pageUrl;
	lang::String m_title;
	/** The load in flight, if any; a newer load cancels it. */
	lang::Ptr<PageLoad> m_load;

	void startLoad(const lang::String& url);
	void loadEnded(PageLoad* load);

	WebViewImpl(const WebViewImpl&) = delete;
	WebViewImpl& operator=(const WebViewImpl&) = delete;
};

} // pf

#endif
