#include <pf/WebView.h>
#include <pf/WebViewImpl.h>
#include <pf/WebViewObserver.h>
#include <pf/WebViewOrientationDispatcher.h>
#include <pf/Launcher.h>
#include <pf/linux/PageTitle.h>
#include <pf/linux/PostedCalls.h>
#include <io/InputStream.h>
#include <lang/Character.h>
#include <lang/Array.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <net/HttpFileInputStream.h>
#include <cctype>
#include <cmath>
#include <system_error>
#include <strings.h>
#include <thread>

namespace pf
{

const char* const WebViewImpl::BRIDGE_SCRIPT =
	"function callLuaFunction(functionName) {  var iframe = document.createElement('IFRAME');  "
	"iframe.setAttribute('src', 'js-call:' + functionName);  document.documentElement.appendChild(iframe);  "
	"iframe.parentNode.removeChild(iframe);  iframe = null;};";

const float WebViewImpl::SCREEN_WIDTH = 320.f;
const float WebViewImpl::SCREEN_HEIGHT = 480.f;

/**
 * One page fetch. The worker thread owns it while fetching and touches only
 * its own fields; the main thread hears of the end through a posted call. The
 * owner pointer is cleared on the main thread when the view stops caring.
 */
class PageLoad : public lang::Object
{
public:
	explicit PageLoad(WebViewImpl* owner, const lang::String& url) :
		m_owner(owner), m_url(url.c_str()), m_ok(false)
	{
	}

	void fetch()
	{
		try
		{
			net::HttpFileInputStream in(m_url, "", WebViewImpl::MAX_PAGE_SIZE, WebViewImpl::LOAD_DEADLINE_MILLIS);
			lang::Array<char> page;
			char chunk[4096];
			int n = 0;
			while (page.size() < WebViewImpl::MAX_PAGE_SIZE && (n = in.read(chunk, sizeof(chunk))) > 0)
			{
				for (int i = 0; i < n && page.size() < WebViewImpl::MAX_PAGE_SIZE; ++i)
					page.add(chunk[i]);
			}
			m_title = pageTitle(page.data(), page.size());
			m_ok = true;
		}
		catch (const lang::Throwable&)
		{
			m_ok = false;
		}
	}

	WebViewImpl* m_owner;
	const lang::String m_url;
	lang::String m_title;
	bool m_ok;
};

static WebViewImpl::Transform identity()
{
	return WebViewImpl::Transform{1.f, 0.f, 0.f, 1.f, 0.f, 0.f};
}

static WebViewImpl::Transform makeTranslation(float x, float y)
{
	return WebViewImpl::Transform{1.f, 0.f, 0.f, 1.f, x, y};
}

/** t1 then t2, for row vectors. */
static WebViewImpl::Transform concat(const WebViewImpl::Transform& t1, const WebViewImpl::Transform& t2)
{
	return WebViewImpl::Transform{
		t1.a * t2.a + t1.b * t2.c,
		t1.a * t2.b + t1.b * t2.d,
		t1.c * t2.a + t1.d * t2.c,
		t1.c * t2.b + t1.d * t2.d,
		t1.tx * t2.a + t1.ty * t2.c + t2.tx,
		t1.tx * t2.b + t1.ty * t2.d + t2.ty,
	};
}

// Like the platform's affine functions, each step acts on points before the transform built so far.
static WebViewImpl::Transform rotate(const WebViewImpl::Transform& t, float angle)
{
	const WebViewImpl::Transform r{cosf(angle), sinf(angle), -sinf(angle), cosf(angle), 0.f, 0.f};
	return concat(r, t);
}

static WebViewImpl::Transform translate(const WebViewImpl::Transform& t, float x, float y)
{
	return concat(makeTranslation(x, y), t);
}

static bool isWebUrl(const lang::String& url)
{
	return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

WebViewImpl::WebViewImpl(const Rect& rect) :
	m_rect(rect), m_transform(identity()), m_alpha(0.f), m_fadeSeconds(0.f), m_observer(nullptr)
{
	onOrientationChanged(static_cast<OrientationType>(gCurrentOrientation));
	gWebViewOrientationDispatcher.addObserver(this);
}

WebViewImpl::~WebViewImpl()
{
	gWebViewOrientationDispatcher.removeObserver(this);
	if (m_load)
		m_load->m_owner = nullptr;
}

void WebViewImpl::onOrientationChanged(OrientationType orientation)
{
	const float x = m_rect.x, y = m_rect.y, w = m_rect.width, h = m_rect.height;
	const float quarter = static_cast<float>(M_PI_2);
	if (orientation == ORIENTATION_90)
	{
		Transform t = makeTranslation(-w / 2 - x, -h / 2 - y);
		t = rotate(t, quarter);
		m_transform = translate(t, x + w / 2, y + h / 2 - SCREEN_WIDTH);
	}
	else if (orientation == ORIENTATION_270)
	{
		Transform t = makeTranslation(-w / 2 - x, -h / 2 - y + SCREEN_HEIGHT);
		t = rotate(t, -quarter);
		m_transform = translate(t, x + w / 2, y + h / 2);
	}
}

void WebViewImpl::setObserver(WebViewObserver* observer)
{
	m_observer = observer;
}

void WebViewImpl::loadUrl(const lang::String& url)
{
	// Pages come through net::HttpFileInputStream, which fetches an address
	// without a scheme as http's: the game's page is known by the address
	// fetched, so that the origin its own calls are checked against is http's too.
	m_gameUrl = net::HttpFileInputStream::addressWithScheme(url);
	if (shouldStartLoad(url, NAVIGATION_OTHER, lang::String()))
		startLoad(m_gameUrl);
}

void WebViewImpl::reload()
{
	const lang::String& url = m_pageUrl.length() > 0 ? m_pageUrl : m_gameUrl;
	if (url.length() > 0)
		startLoad(url);
}

void WebViewImpl::show()
{
	m_alpha = 1.f;
	m_fadeSeconds = 0.5f;
}

void WebViewImpl::hide()
{
	m_alpha = 0.f;
	m_fadeSeconds = 0.f;
}

void WebViewImpl::startLoad(const lang::String& url)
{
	if (m_load)
	{
		// The newer load wins; the older one is reported cancelled in the next turn.
		m_load->m_owner = nullptr;
		lang::Ptr<WebViewImpl> self(this);
		PostedCalls::post([self]() { self->didFailLoad(ERROR_DOMAIN_URL_LOADING, ERROR_CANCELLED); });
	}
	lang::Ptr<PageLoad> load(new PageLoad(this, url));
	m_load = load;
	try
	{
		std::thread([load]() {
			load->fetch();
			PostedCalls::post([load]() {
				if (load->m_owner)
					load->m_owner->loadEnded(load);
			});
		}).detach();
	}
	catch (const std::system_error&)
	{
		m_load = nullptr;
		lang::Ptr<WebViewImpl> self(this);
		PostedCalls::post([self]() { self->didFailLoad(ERROR_DOMAIN_URL_LOADING, ERROR_CANNOT_LOAD); });
	}
}

void WebViewImpl::loadEnded(PageLoad* load)
{
	// An observer may release the view from its callback.
	lang::Ptr<WebViewImpl> self(this);
	lang::Ptr<PageLoad> keep(load);
	m_load = nullptr;
	load->m_owner = nullptr;
	if (load->m_ok)
		didFinishLoad(load->m_url, load->m_title);
	else
		didFailLoad(ERROR_DOMAIN_URL_LOADING, ERROR_CANNOT_LOAD);
}

bool WebViewImpl::shouldStartLoad(const lang::String& url, NavigationType type, const lang::String& pageUrl)
{
	if (url.startsWith("js-call:"))
	{
		// Only the game's own page may call native code; a page reached by a link may not.
		const lang::String origin = originOf(pageUrl);
		if (m_observer && origin.length() > 0 && origin == originOf(m_gameUrl))
			m_observer->callLuaFunction(percentDecode(url.substring(8)));
		else
			lang::Debug::printf("WebView: ignored js-call from %s\n", pageUrl.c_str());
		return false;
	}
	if (type != NAVIGATION_LINK_CLICKED || !m_observer)
		return true;
	const int action = m_observer->onLinkClicked(url, m_observer->getWebView());
	if (action == WebViewObserver::LINK_REFUSE)
		return false;
	if (action == WebViewObserver::LINK_OPEN_OUTSIDE)
	{
		if (isWebUrl(url))
		{
			lang::Ptr<Launcher> launcher(new Launcher);
			launcher->openURL(url);
		}
		return false;
	}
	return true;
}

void WebViewImpl::didFinishLoad(const lang::String& url, const lang::String& title)
{
	m_pageUrl = url;
	m_title = title;
	if (m_observer)
		m_observer->onUrlLoadCompleted(true, title, m_observer->getWebView());
}

void WebViewImpl::didFailLoad(ErrorDomain domain, int code)
{
	if (!m_observer)
		return;
	if (domain == ERROR_DOMAIN_URL_LOADING && code == ERROR_CANCELLED)
		m_observer->onUrlLoadCompleted(true, m_title, m_observer->getWebView());
	else
		m_observer->onUrlLoadCompleted(false, lang::String(), m_observer->getWebView());
}

lang::String WebViewImpl::percentDecode(const lang::String& text)
{
	lang::String out;
	const int n = text.length();
	for (int i = 0; i < n; ++i)
	{
		const char c = text.charAt(i);
		if (c == '%' && i + 2 < n && lang::Character::hexDigitValue(text.charAt(i + 1)) >= 0 && lang::Character::hexDigitValue(text.charAt(i + 2)) >= 0)
		{
			out.append(static_cast<char>(lang::Character::hexDigitValue(text.charAt(i + 1)) * 16 + lang::Character::hexDigitValue(text.charAt(i + 2))));
			i += 2;
		}
		else
		{
			out.append(c);
		}
	}
	return out;
}

lang::String WebViewImpl::originOf(const lang::String& url)
{
	const int sep = url.indexOf("://");
	if (sep <= 0)
		return lang::String();
	for (int i = 0; i < sep; ++i)
	{
		const char c = url.charAt(i);
		if (!isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
			return lang::String();
	}
	int end = sep + 3;
	while (end < url.length() && url.charAt(end) != '/' && url.charAt(end) != '?' && url.charAt(end) != '#')
		++end;
	lang::String authority = url.substring(sep + 3, end);
	// Credentials before '@' are not part of the host: "http://game@elsewhere/" is elsewhere.
	const int at = authority.lastIndexOf('@');
	if (at >= 0)
		authority = authority.substring(at + 1);
	if (authority.length() == 0)
		return lang::String();
	const lang::String raw = url.substring(0, sep) + "://" + authority;
	lang::String origin;
	for (int i = 0; i < raw.length(); ++i)
		origin.append(static_cast<char>(tolower(static_cast<unsigned char>(raw.charAt(i)))));
	// The scheme's own port is the same origin as no port.
	if (origin.startsWith("http://") && origin.endsWith(":80"))
		origin = origin.substring(0, origin.length() - 3);
	else if (origin.startsWith("https://") && origin.endsWith(":443"))
		origin = origin.substring(0, origin.length() - 4);
	return origin;
}

WebViewObserver::~WebViewObserver()
{
}

WebView::WebView(int x, int y, int w, int h) :
	// Width and height change places: the orientation transform turns the view a quarter.
	m_impl(new WebViewImpl(WebViewImpl::Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(h),
		static_cast<float>(w)}))
{
}

WebView::~WebView()
{
	// A cancelled or finished load posted before now may still reach the implementation;
	// the observer need not outlive this view, so it hears nothing more.
	m_impl->setObserver(nullptr);
}

void WebView::loadUrl(const lang::String& url)
{
	m_impl->loadUrl(url);
}

void WebView::setObserver(WebViewObserver* observer)
{
	if (!observer)
		return;
	observer->m_webView = this;
	m_impl->setObserver(observer);
}

void WebView::show()
{
	m_impl->show();
}

void WebView::hide()
{
	m_impl->hide();
}

void WebView::reload()
{
	m_impl->reload();
}

} // pf
