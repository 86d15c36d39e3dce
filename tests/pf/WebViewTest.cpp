/*
 * Checks a web view from both ends: tests call the view or its implementation directly and compare
 * what a recording observer hears, while the fetch tests load pages from a loopback server running
 * on its own thread. Finished fetches arrive as posted calls, so a test turns the event loop
 * itself, woken by a hook that counts posts. The fixture installs that hook before it makes the
 * view, and drains the loop after releasing the view but before the observer dies. The last tests
 * need no view and check the bridge script, title extraction and origin parsing on their own.
 */
#include <pf/WebView.h>
#include <pf/WebViewImpl.h>
#include <pf/WebViewObserver.h>
#include <pf/WebViewOrientationDispatcher.h>
#include <pf/linux/PageTitle.h>
#include <pf/linux/PostedCalls.h>
#include <support/Signal.h>
#include <support/TempFolder.h>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <cmath>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using pf::WebViewImpl;

namespace
{

// Stands for the game's own page: js-call cases are accepted or refused by whether the calling
// page shares its origin, http on news.example.org at the default port.
const char* const GAME_PAGE = "http://news.example.org/news/index.html";

// Copies every text it is given, so the records stay valid after the callback returns. Load and
// link callbacks also note which view spoke; callLuaFunction gets no view and leaves m_view alone.
class RecordingObserver : public pf::WebViewObserver
{
public:
	void onUrlLoadCompleted(bool ok, const lang::String& text, pf::WebView* view) override
	{
		m_loads.push_back(std::make_pair(ok, std::string(text.c_str())));
		m_view = view;
	}

	int onLinkClicked(const lang::String& url, pf::WebView* view) override
	{
		m_links.push_back(url.c_str());
		m_view = view;
		return m_linkAnswer;
	}

	void callLuaFunction(const lang::String& name) override { m_calls.push_back(name.c_str()); }

	// The answer given for each clicked link. The link test expects 0 to drop the link, 2 to hand
	// it to the desktop's opener, and other values, such as 1 and 7, to load it in the view.
	int m_linkAnswer = 1;
	pf::WebView* m_view = nullptr;
	std::vector<std::pair<bool, std::string>> m_loads;
	std::vector<std::string> m_links;
	std::vector<std::string> m_calls;
};

/**
 * Every post to the event loop, counted by the loop's wake hook: a test's loop
 * turns when something was posted, as the program's does. It is never destroyed,
 * as a fetch thread may post after the tests.
 */
testsupport::Signal& posts()
{
	static testsupport::Signal* const s_posts = new testsupport::Signal;
	return *s_posts;
}

// Runs on whichever thread posts, which may be a fetch thread, so it only raises the signal and
// leaves running the calls to the waiting test.
void countPost()
{
	posts().raise();
}

/** Runs event-loop turns, each after a post, until the observer heard count loads. */
bool waitForLoads(const RecordingObserver& observer, size_t count)
{
	return posts().waitUntil([&observer, count] {
		// Pending calls run before the size is read, so a load delivered in this turn counts at
		// once. More loads than asked for also end the wait; a test that needs an exact number
		// checks the size itself.
		pf::PostedCalls::runPending();
		return observer.m_loads.size() >= count;
	});
}

/** Answers each of a number of connections on a loopback port with one fixed reply. */
class PageServer
{
public:
	// Binding port 0 lets the kernel choose a free port, which getsockname then reads back. The
	// socket listens before the constructor returns, so a client may connect at once and wait in
	// the queue until the thread accepts it. The number of connections should match the loads that
	// will reach the server, because the destructor waits for them all.
	PageServer(const std::string& reply, int connections) : m_listener(::socket(AF_INET, SOCK_STREAM, 0)), m_port(0)
	{
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		// The fatal ASSERT macros cannot be used in a constructor, so a failure here is recorded
		// and construction goes on.
		EXPECT_EQ(0, ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
		EXPECT_EQ(0, ::listen(m_listener, 4));
		socklen_t len = sizeof(addr);
		getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
		m_port = ntohs(addr.sin_port);
		// Started last, when the listener is ready. The reply and the count are captured by value
		// because the thread outlives the constructor's parameters.
		m_thread = std::thread([this, reply, connections] {
			for (int i = 0; i < connections; ++i)
				serveOne(reply);
		});
	}

	~PageServer()
	{
		// The join must come before the close, as the thread still polls and accepts on this
		// socket. With fewer clients than promised it blocks for up to a minute for each missing
		// one.
		m_thread.join();
		::close(m_listener);
	}

	std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
	int m_listener;
	int m_port;
	std::thread m_thread;

	void serveOne(const std::string& reply)
	{
		// A guard that only a load that never comes reaches.
		pollfd p = {m_listener, POLLIN, 0};
		if (::poll(&p, 1, 60 * 1000) <= 0)
			return;
		const int fd = ::accept(m_listener, nullptr, nullptr);
		std::string request;
		char c;
		// Reads byte by byte up to the blank line that ends the request headers, or until the
		// client hangs up. The request is consumed before replying because closing a socket with
		// unread data can reset the connection and lose the reply.
		while (request.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1)
			request += c;
		::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
		::close(fd);
	}
};

/** A loopback URL whose port nobody listens on: one is bound, then closed. */
std::string closedPortUrl()
{
	const int s = ::socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
	// The socket was bound to port 0, so the real number has to be read back before the socket is
	// closed.
	socklen_t len = sizeof(addr);
	getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
	::close(s);
	return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
}

// Content-Length counts the bytes of the body, so "<title>Plain</title>" gives 20. "Connection:
// close" fits the server, which closes each connection after one reply.
std::string httpReply(const std::string& status, const std::string& body)
{
	return "HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
		"\r\nConnection: close\r\n\r\n" + body;
}

class WebViewTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The hook goes in first so that posts made by the new view are counted. The drain then
		// runs calls left over from earlier tests before this test's observer is attached.
		pf::PostedCalls::setWakeHook(&countPost);
		pf::PostedCalls::runPending();
		m_view = new pf::WebView(10, 20, 300, 200);
		m_view->setObserver(&m_observer);
	}

	// The view is released first and the loop drained next, so that calls still queued run while
	// m_observer is alive. The hook is removed last.
	void TearDown() override
	{
		m_view = nullptr;
		pf::PostedCalls::runPending();
		pf::PostedCalls::setWakeHook(nullptr);
	}

	// A borrowed pointer, good only while m_view holds the view.
	WebViewImpl* impl() const { return m_view->impl(); }

	// Declared before m_view and so destroyed after it, since members are destroyed in reverse
	// order.
	RecordingObserver m_observer;
	lang::Ptr<pf::WebView> m_view;
};

TEST_F(WebViewTest, JsCallFromTheGamePageReachesTheObserverDecodedAndNeverLoads)
{
	impl()->didFinishLoad(GAME_PAGE, "News");
	// The escapes %C3%A9 decode to the two UTF-8 bytes of one letter, and the cut-off "%2" stays
	// as it is. Upper case in the host and an explicit :80 do not change an origin. In the address
	// with an @, the part before it is user information, so the host is evil.example.com.
	const struct
	{
		const char* url;
		const char* page;
		const char* call; // null: no call expected
	} cases[] = {
		{"js-call:closeNews", GAME_PAGE, "closeNews"},
		{"js-call:open%20level%207", GAME_PAGE, "open level 7"},
		{"js-call:caf%C3%A9", "http://NEWS.example.org:80/other.html", "caf\xC3\xA9"},
		{"js-call:bad%2", GAME_PAGE, "bad%2"},
		// Pages of another origin, or no page, may not call native code.
		{"js-call:unlockAll", "http://evil.example.com/", nullptr},
		{"js-call:unlockAll", "http://news.example.org@evil.example.com/", nullptr},
		{"js-call:unlockAll", "https://news.example.org/", nullptr},
		{"js-call:unlockAll", "", nullptr},
	};
	// Makes GAME_PAGE the address this view was told to load. The loop is not turned during the
	// cases, so the outcome of this fetch plays no part in them.
	impl()->loadUrl(GAME_PAGE);
	for (const auto& c : cases)
	{
		m_observer.m_calls.clear();
		// False in every case: a js-call address is never a real navigation, whether or not its
		// call was passed on.
		EXPECT_FALSE(impl()->shouldStartLoad(c.url, WebViewImpl::NAVIGATION_OTHER, c.page)) << c.url;
		if (c.call)
			EXPECT_EQ(std::vector<std::string>{c.call}, m_observer.m_calls) << c.url << " from " << c.page;
		else
			EXPECT_TRUE(m_observer.m_calls.empty()) << c.url << " from " << c.page;
	}
}

TEST_F(WebViewTest, ClickedLinksFollowTheObserversAnswer)
{
	// A stand-in for the desktop's opener records the URLs it is handed.
	testsupport::TempFolder bin;
	const std::string log = bin.file("opened.txt");
	// The script appends its first argument to the log, one URL a line.
	const std::string opener = bin.write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
	chmod(opener.c_str(), 0755);
	// Copied into a string because setenv may invalidate the pointer that getenv returned.
	const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
	// The folder goes in front of the old path so that a lookup of xdg-open finds the script
	// before the desktop's own program.
	setenv("PATH", (bin.path() + ":" + oldPath).c_str(), 1);

	// Answer 2 opens http and https addresses only; the file and javascript rows are neither
	// opened nor loaded.
	const struct
	{
		int answer;
		const char* url;
		bool loads;
		bool opened;
	} cases[] = {
		{0, "http://example.org/a", false, false},
		{2, "http://example.org/b", false, true},
		{2, "https://example.org/c", false, true},
		{2, "file:///etc/passwd", false, false},
		{2, "javascript:alert(1)", false, false},
		{1, "http://example.org/d", true, false},
		{7, "http://example.org/e", true, false},
	};
	std::string expectedLog;
	for (const auto& c : cases)
	{
		m_observer.m_linkAnswer = c.answer;
		m_observer.m_links.clear();
		EXPECT_EQ(c.loads, impl()->shouldStartLoad(c.url, WebViewImpl::NAVIGATION_LINK_CLICKED, GAME_PAGE)) << c.url;
		// The observer is asked about every clicked link, including those whose address is then
		// refused.
		EXPECT_EQ(std::vector<std::string>{c.url}, m_observer.m_links);
		EXPECT_EQ(m_view.ptr(), m_observer.m_view);
		if (c.opened)
			expectedLog += std::string(c.url) + "\n";
	}
	setenv("PATH", oldPath.c_str(), 1);
	// The log is read without waiting, so each opener must have finished when shouldStartLoad
	// returns. It should hold the /b and /c addresses in that order; a missing file reads as
	// nothing opened.
	EXPECT_EQ(expectedLog, bin.exists("opened.txt") ? bin.read("opened.txt") : "");
}

TEST_F(WebViewTest, OtherNavigationsAndObserverlessLinksLoadWithoutAsking)
{
	const WebViewImpl::NavigationType others[] = {WebViewImpl::NAVIGATION_OTHER, WebViewImpl::NAVIGATION_RELOAD,
		WebViewImpl::NAVIGATION_FORM_SUBMITTED, WebViewImpl::NAVIGATION_BACK_FORWARD};
	// This answer would drop a clicked link, so a true result below shows that the observer's
	// answer was not used.
	m_observer.m_linkAnswer = 0;
	for (WebViewImpl::NavigationType type : others)
		EXPECT_TRUE(impl()->shouldStartLoad("http://example.org/frame.html", type, GAME_PAGE)) << type;
	EXPECT_TRUE(m_observer.m_links.empty());

	// With no observer to ask, a clicked link loads by default, yet a js-call address is still
	// refused.
	lang::Ptr<pf::WebView> lonely(new pf::WebView(0, 0, 10, 10));
	EXPECT_TRUE(lonely->impl()->shouldStartLoad("http://example.org/", WebViewImpl::NAVIGATION_LINK_CLICKED, GAME_PAGE));
	EXPECT_FALSE(lonely->impl()->shouldStartLoad("js-call:x", WebViewImpl::NAVIGATION_OTHER, GAME_PAGE));
}

TEST_F(WebViewTest, FailuresReportCancelledLoadsAsCompleted)
{
	impl()->didFinishLoad(GAME_PAGE, "Vantor News [hjsdu]");
	// Code -999 counts as completed only in the URL loading domain, and then carries the title of
	// the last finished page. The same number in the other domain is a plain failure with empty
	// text.
	const struct
	{
		WebViewImpl::ErrorDomain domain;
		int code;
		bool ok;
		const char* text;
	} cases[] = {
		{WebViewImpl::ERROR_DOMAIN_URL_LOADING, -999, true, "Vantor News [hjsdu]"},
		{WebViewImpl::ERROR_DOMAIN_URL_LOADING, -1001, false, ""},
		{WebViewImpl::ERROR_DOMAIN_URL_LOADING, -1004, false, ""},
		{WebViewImpl::ERROR_DOMAIN_OTHER, -999, false, ""},
	};
	for (const auto& c : cases)
	{
		// Also drops the load recorded by didFinishLoad above, so each case sees just its own
		// report.
		m_observer.m_loads.clear();
		impl()->didFailLoad(c.domain, c.code);
		ASSERT_EQ(1u, m_observer.m_loads.size());
		EXPECT_EQ(c.ok, m_observer.m_loads[0].first) << c.code;
		EXPECT_EQ(c.text, m_observer.m_loads[0].second) << c.code;
	}
}

TEST_F(WebViewTest, NullObserverKeepsThePreviousOne)
{
	// Passing null is ignored rather than detaching the observer, so the one set in SetUp still
	// hears the next load.
	m_view->setObserver(nullptr);
	impl()->didFinishLoad(GAME_PAGE, "Still heard");
	ASSERT_EQ(1u, m_observer.m_loads.size());
	EXPECT_EQ(m_view.ptr(), m_observer.m_view);
}

TEST_F(WebViewTest, PageServedOnLoopbackReportsItsTitle)
{
	// The title mixes tag case, line breaks and an entity. Leading white space goes, "&amp;"
	// becomes "&", and the line break with its space shrinks to a single space.
	PageServer server(httpReply("200 OK",
		"<html><head><TITLE>\n  Vantor News &amp;\n [hjsdu]</TITLE></head><body>hello</body></html>"), 1);
	m_view->loadUrl(server.url("/news.html").c_str());
	ASSERT_TRUE(waitForLoads(m_observer, 1));
	EXPECT_TRUE(m_observer.m_loads[0].first);
	EXPECT_EQ("Vantor News & [hjsdu]", m_observer.m_loads[0].second);
	EXPECT_EQ(m_view.ptr(), m_observer.m_view);
}

TEST_F(WebViewTest, ErrorPageAndClosedPortFailWithEmptyText)
{
	// The error page has a title of its own, so the empty text shows that a 404 status decides the
	// outcome and the body's title is not reported.
	PageServer server(httpReply("404 Not Found", "<title>Not Found</title>"), 1);
	m_view->loadUrl(server.url("/missing.html").c_str());
	ASSERT_TRUE(waitForLoads(m_observer, 1));
	EXPECT_EQ(std::make_pair(false, std::string()), m_observer.m_loads[0]);

	m_view->loadUrl(closedPortUrl().c_str());
	// Records add up within a test, so the second load is awaited as a total of two.
	ASSERT_TRUE(waitForLoads(m_observer, 2));
	EXPECT_EQ(std::make_pair(false, std::string()), m_observer.m_loads[1]);
}

TEST_F(WebViewTest, HttpsAddressFailsWithoutFetchingInPlainText)
{
	// The server answers one connection: the https load must not be it.
	PageServer server(httpReply("200 OK", "<title>Plain</title>"), 1);
	std::string secure = server.url("/page.html");
	// Swaps only the first four characters, so the https address keeps the plain server's host and
	// port.
	secure.replace(0, 4, "https");
	m_view->loadUrl(secure.c_str());
	ASSERT_TRUE(waitForLoads(m_observer, 1));
	EXPECT_EQ(std::make_pair(false, std::string()), m_observer.m_loads[0]);

	m_view->loadUrl(server.url("/page.html").c_str());
	ASSERT_TRUE(waitForLoads(m_observer, 2));
	// Success here shows that the server's single connection was still unused after the https
	// load.
	EXPECT_EQ(std::make_pair(true, std::string("Plain")), m_observer.m_loads[1]);
}

TEST_F(WebViewTest, AddressWithoutSchemeLoadsAsHttpAndItsPageMayCallTheGame)
{
	PageServer server(httpReply("200 OK", "<title>Plain</title>"), 1);
	const std::string page = server.url("/page.html");
	m_view->loadUrl(page.substr(std::string("http://").size()).c_str());
	ASSERT_TRUE(waitForLoads(m_observer, 1));
	EXPECT_EQ(std::make_pair(true, std::string("Plain")), m_observer.m_loads[0]);

	// A web engine names the page it shows by its whole address.
	EXPECT_FALSE(impl()->shouldStartLoad("js-call:closeNews", WebViewImpl::NAVIGATION_OTHER, page.c_str()));
	EXPECT_EQ(std::vector<std::string>{"closeNews"}, m_observer.m_calls);
}

TEST_F(WebViewTest, ReleasedViewTellsItsObserverNothingMore)
{
	// The second load cancels the first, and the cancellation is told in a later turn,
	// when the view is gone and its observer may be too.
	RecordingObserver observer;
	lang::Ptr<pf::WebView> view(new pf::WebView(0, 0, 100, 50));
	view->setObserver(&observer);
	// The signal counts posts across all tests, so this one measures from a baseline.
	const int before = posts().count();
	view->loadUrl(closedPortUrl().c_str());
	view->loadUrl(closedPortUrl().c_str());
	// The loop has not turned since the loads began, so nothing about them has been delivered when
	// the view goes.
	view = nullptr;
	// Three posts tell all there is: the cancellation and the end of each fetch. The
	// count is read before the turn, so every call it counts has run when it holds.
	ASSERT_TRUE(posts().waitUntil([before] {
		const bool allPosted = posts().count() >= before + 3;
		pf::PostedCalls::runPending();
		return allPosted;
	}));
	EXPECT_TRUE(observer.m_loads.empty()) << "heard " << observer.m_loads.size() << " loads after release";
}

TEST_F(WebViewTest, NewerLoadCancelsTheOlderWhichCountsAsCompleted)
{
	// Two connections, because the cancelled load also counts as one: the server's destructor
	// waits for both.
	PageServer server(httpReply("200 OK", "<title>Second</title>"), 2);
	// Supplies the first record and the title that the cancelled load reports.
	impl()->didFinishLoad(GAME_PAGE, "First");
	m_view->loadUrl(server.url("/a.html").c_str());
	m_view->loadUrl(server.url("/b.html").c_str());
	ASSERT_TRUE(waitForLoads(m_observer, 3));
	// The page's own completion, then the cancelled load with the title shown at the time, then the newer page.
	EXPECT_EQ(std::make_pair(true, std::string("First")), m_observer.m_loads[1]);
	EXPECT_EQ(std::make_pair(true, std::string("Second")), m_observer.m_loads[2]);
	EXPECT_EQ(3u, m_observer.m_loads.size());
}

TEST_F(WebViewTest, StartsInvisibleFadesInAndHidesAtOnce)
{
	EXPECT_EQ(0.f, impl()->alpha());
	m_view->show();
	EXPECT_EQ(1.f, impl()->alpha());
	// The fade time belongs to the latest change: half a second for showing, zero for hiding.
	EXPECT_EQ(0.5f, impl()->fadeSeconds());
	m_view->hide();
	EXPECT_EQ(0.f, impl()->alpha());
	EXPECT_EQ(0.f, impl()->fadeSeconds());
}

/** Where the transform puts a point: (x, y) -> (a x + c y + tx, b x + d y + ty). */
void apply(const WebViewImpl::Transform& t, float x, float y, float* ox, float* oy)
{
	*ox = t.a * x + t.c * y + t.tx;
	*oy = t.b * x + t.d * y + t.ty;
}

TEST_F(WebViewTest, LandscapeOrientationsTurnTheSwappedRectangleAQuarter)
{
	// The rectangle keeps its origin and trades width for height.
	const WebViewImpl::Rect& r = impl()->viewRect();
	EXPECT_EQ(10.f, r.x);
	EXPECT_EQ(20.f, r.y);
	EXPECT_EQ(200.f, r.width);
	EXPECT_EQ(300.f, r.height);

	const float X = r.x, Y = r.y, W = r.width, H = r.height;
	const float screenW = 320.f, screenH = 480.f;
	// Three points that are not on one line fix an affine transform completely, so agreement on
	// these means agreement everywhere.
	const float points[][2] = {{0, 0}, {5, -7}, {W, H}};
	for (int o : {1, 3})
	{
		gOrientationObserver->onOrientationChanged(static_cast<pf::OrientationObserver::OrientationType>(o));
		for (const auto& p : points)
		{
			// The steps as written: first the last translation, then the turn, then the first translation.
			float x = p[0] + X + W / 2, y = p[1] + Y + H / 2 - (o == 1 ? screenW : 0.f);
			// Orientation 1 turns (x, y) into (-y, x), and 3 into (y, -x). For point (0, 0) in
			// orientation 1, x is 10 + 100 = 110 and y is 20 + 150 - 320 = -150; the turn gives
			// (150, 110) and the result is (40, -60). Orientation 3 sends the same point to (60,
			// 200).
			const float turned[2] = {o == 1 ? -y : y, o == 1 ? x : -x};
			const float ex = turned[0] - W / 2 - X;
			const float ey = turned[1] - H / 2 - Y + (o == 3 ? screenH : 0.f);
			float ox, oy;
			apply(impl()->transform(), p[0], p[1], &ox, &oy);
			EXPECT_NEAR(ex, ox, 1e-3) << "orientation " << o;
			EXPECT_NEAR(ey, oy, 1e-3) << "orientation " << o;
		}
	}
	// Portrait orientations leave the transform as it was.
	const WebViewImpl::Transform before = impl()->transform();
	for (int o : {0, 2})
	{
		gOrientationObserver->onOrientationChanged(static_cast<pf::OrientationObserver::OrientationType>(o));
		// Compares raw bytes through the address of the result, so transform() has to return a
		// reference to the stored value.
		EXPECT_EQ(0, memcmp(&before, &impl()->transform(), sizeof(before))) << "orientation " << o;
	}
}

TEST_F(WebViewTest, NewViewTakesTheCurrentOrientationAndTheDispatcherForgetsDeadViews)
{
	// The fixture's view is already registered, so the counts are compared with this baseline
	// rather than with zero.
	const int views = pf::gWebViewOrientationDispatcher.observers();
	const int saved = gCurrentOrientation;
	// The orientation is changed only around the construction, which must pick it up, and is
	// restored at once for later tests.
	gCurrentOrientation = 1;
	lang::Ptr<pf::WebView> turned(new pf::WebView(10, 20, 300, 200));
	gCurrentOrientation = saved;
	EXPECT_EQ(views + 1, pf::gWebViewOrientationDispatcher.observers());

	// m_view was made in orientation 3; a switch to 1 makes it match the new one.
	EXPECT_NE(0, memcmp(&turned->impl()->transform(), &impl()->transform(), sizeof(WebViewImpl::Transform)));
	gOrientationObserver->onOrientationChanged(pf::OrientationObserver::ORIENTATION_90);
	EXPECT_EQ(0, memcmp(&turned->impl()->transform(), &impl()->transform(), sizeof(WebViewImpl::Transform)));

	turned = nullptr;
	EXPECT_EQ(views, pf::gWebViewOrientationDispatcher.observers());
	// One more change after the release: a dead view still on the dispatcher's list would be
	// called here.
	gOrientationObserver->onOrientationChanged(pf::OrientationObserver::ORIENTATION_270);
}

TEST(WebViewBridgeTest, BridgeScriptIsExactlyThePagesCallLuaFunction)
{
	// Pages written for the game call this function; its text is part of the bridge.
	const std::string expected = "function callLuaFunction(functionName) {  var iframe = document.createElement('IFRAME');  "
		"iframe.setAttribute('src', 'js-call:' + functionName);  document.documentElement.appendChild(iframe);  "
		"iframe.parentNode.removeChild(iframe);  iframe = null;};";
	// Compared byte for byte, double spaces included. The script points a short-lived iframe at a
	// js-call address, the kind of navigation that shouldStartLoad turns into an observer call.
	EXPECT_EQ(expected, WebViewImpl::BRIDGE_SCRIPT);
	// The length is pinned separately, so changing both texts alike still fails here unless the
	// length stays the same.
	EXPECT_EQ(249u, strlen(WebViewImpl::BRIDGE_SCRIPT));
}

TEST(PageTitleTest, TitleReadsAsABrowserShowsIt)
{
	// Decimal 65 and hexadecimal 42 give A and B, and 233 becomes the UTF-8 bytes C3 A9. Unknown
	// or empty entities stay as written. "<titlebar>" must not pass for a title tag, an unclosed
	// title runs to the end of the text, and a tag cut off before its ">" yields nothing.
	const struct
	{
		const char* html;
		const char* title;
	} cases[] = {
		{"<html><head><title>Vantor News [hjsdu]</title></head></html>", "Vantor News [hjsdu]"},
		{"<TITLE lang=\"en\">  two\n\t lines  </TITLE>", "two lines"},
		{"<title>a &lt;b&gt; &quot;c&quot; &#65;&#x42; &#233;</title>", "a <b> \"c\" AB \xC3\xA9"},
		{"<title>&unknown; & &#;</title>", "&unknown; & &#;"},
		{"<titlebar>no</titlebar><title>yes</title>", "yes"},
		{"<title>never closed", "never closed"},
		{"<html>no title</html>", ""},
		{"<title", ""},
		{"", ""},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.title, std::string(pf::pageTitle(c.html, static_cast<int>(strlen(c.html))).c_str())) << c.html;
}

TEST(WebViewOriginTest, OriginIsSchemeHostAndPortInLowerCase)
{
	// A port is dropped only when it is the scheme's default, 80 for http or 443 for https, so
	// 8080 stays. User name and password are left out. Addresses without a host give an empty
	// origin.
	const struct
	{
		const char* url;
		const char* origin;
	} cases[] = {
		{"http://News.Example.org/a/b?c#d", "http://news.example.org"},
		{"http://news.example.org:80/", "http://news.example.org"},
		{"http://news.example.org:8080/", "http://news.example.org:8080"},
		{"https://news.example.org:443", "https://news.example.org"},
		{"http://user:pw@host.org/", "http://host.org"},
		{"js-call:x", ""},
		{"/relative/path", ""},
		{"http:///nohost", ""},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.origin, std::string(WebViewImpl::originOf(c.url).c_str())) << c.url;
}

} // namespace
