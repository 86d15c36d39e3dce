/*
 * Builds a running script host for service tests and takes it down again. The constructor
 * redirects the data roots and the alert responder to itself, encrypts a game logic script into a
 * temporary folder and has the host compile it; the destructor puts the roots back and clears the
 * responder and shared services. The OS interface, the application and the responder report
 * through note(), which appends to the script table "events", the same table the script callbacks
 * write to. Tests read it back with events() and check it with inOrder().
 */
#include "ServiceHost.h"
#include <Admob.h>
#include <GameApp.h>
#include <GameCenter.h>
#include <GameKeys.h>
#include <encrypt.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <linux/AdMediationClient.h>
#include <linux/GameService.h>
#include <pf/AlertBoxImpl.h>
#include <pf/linux/PostedCalls.h>
#include <sys/stat.h>

namespace servicestest
{

namespace
{

// Every callback the services can make writes its name into the log.
const char* const s_gameLogic = R"(
events = {}
function note(text) events[#events + 1] = text end
function updateValues() note("updateValues") end
function calculatePlaytime() end
for _, name in _G.ipairs({"gamePaused", "gameResumed", "enableGameCenter", "disableGameCenter",
	"hideLoadingInitGameCenter", "showAchievementPopUp", "setIndicatorPositions", "hideLoadingLeaderboards",
	"hideLoadingAchievements", "fullScreenAdDismissed", "fullScreenVideoDismissed", "requestAdSuccesful",
	"requestAdFailed"}) do
	this[name] = function() note(name) end
end
achievements = {
	firstBlock = {id = "demo.firstBlock", icon = "icon_block", title = "Block Breaker",
		achievedText = "You broke your first block."},
	secret = {id = "demo.secret", title = "Secret", hidden = true},
}
leaderboards = {level1 = "demo.level1"}
)";

// A key of KEY_SIZE bytes, all of the same value.
lang::Array<unsigned char> bytes(unsigned char value)
{
	lang::Array<unsigned char> key;
	for (int i = 0; i < GameKeys::KEY_SIZE; ++i)
		key.add(value);
	return key;
}

} // namespace

void ServiceOS::startUpdate()
{
	// Noted before the activation, so "startUpdate" stands ahead of the "activateAudio 1" it leads
	// to.
	m_host->note("startUpdate");
	m_host->app.activate(true);
	m_host->app.activateAudio(true);
}

void ServiceOS::stopUpdate()
{
	m_host->note("stopUpdate");
	m_host->app.activate(false);
	m_host->app.activateAudio(false);
}

void ServiceApp::activate(bool active)
{
	App::activate(active);
	// There is no host until the constructor has made it, nor after the destructor has dropped it.
	if (m_host->host)
		m_host->host->activate(active);
}

bool ServiceApp::activateAudio(bool active)
{
	m_host->note(active ? "activateAudio 1" : "activateAudio 0");
	return true;
}

int RecordingResponder::choose(const lang::String& title, const lang::String& message, const pf::AlertButton* buttons,
	int count)
{
	// An alert "Quit" with message "Sure?" and buttons Yes and No is logged as "alert Quit: Sure?
	// [Yes,No]".
	std::string entry = std::string("alert ") + title.c_str() + ": " + message.c_str() + " [";
	for (int i = 0; i < count; ++i)
		entry += std::string(i ? "," : "") + buttons[i].label;
	m_host->note(entry + "]");
	return 0;
}

// A quarter turn (90 or 270) gives a 480 by 320 context, any other orientation 320 by 480. The
// folder is declared first because the OS interface and the documents path are built from its
// path.
ServiceHost::ServiceHost(const std::string& extraScript, gr::Context::OrientationType orientation,
	const std::string& docsFolder, bool replaceLogic) :
	lua(new lua::LuaState),
	context(orientation == gr::Context::ORIENTATION_90 || orientation == gr::Context::ORIENTATION_270 ? 480 : 320,
		orientation == gr::Context::ORIENTATION_90 || orientation == gr::Context::ORIENTATION_270 ? 320 : 480,
		orientation),
	os(this, folder.path() + "/data"),
	app(&os, this),
	responder(this),
	m_docs(docsFolder.empty() ? folder.path() + "/docs/" : docsFolder + "/")
{
	// Calls still queued from earlier run now, before the roots and the responder change under
	// them.
	pump();
	// mkdir creates one level only, so the parent of a given documents folder must exist. A folder
	// that is already there is left as it is, since the result is ignored.
	mkdir(docs().c_str(), 0700);
	mkdir((folder.path() + "/data").c_str(), 0700);
	// Must be read before the setRootPath calls below replace them; the destructor restores these
	// values.
	m_outerInputRoot = io::AppDataInputStream::getRootPath().c_str();
	m_outerOutputRoot = io::AppDataOutputStream::getRootPath().c_str();
	io::AppDataInputStream::setRootPath(docs().c_str());
	io::AppDataOutputStream::setRootPath(docs().c_str());
	pf::AlertBoxImpl::setResponder(&responder);

	GameKeys keys;
	keys.contentKey = bytes(7);
	keys.saveKey = bytes(9);
	host = new GameLua(&app, nullptr, lua, &context, keys);

	// Being appended, extraScript can redefine a standard callback, and the later definition wins.
	const std::string logic = replaceLogic ? extraScript : std::string(s_gameLogic) + extraScript;
	lang::Array<unsigned char> plain;
	for (char c : logic)
		plain.add(static_cast<unsigned char>(c));
	lang::Array<unsigned char> sealed;
	// Sealed with the same content key the host was given above.
	encrypt(keys.contentKey, plain, sealed);
	folder.write("data/gamelogic.lua", std::string(reinterpret_cast<const char*>(sealed.data()), sealed.size()));
	host->compile(folder.file("data/gamelogic.lua").c_str());
}

ServiceHost::~ServiceHost()
{
	// The application's order: the host goes first, then the service wrappers.
	host = nullptr;
	gameCenter.reset();
	admob.reset();
	try
	{
		// Runs what is still queued while this host's roots and responder are in place. Nothing
		// may escape, because an exception leaving a destructor ends the process.
		pump();
	}
	catch (...)
	{
	}
	pf::AlertBoxImpl::setResponder(nullptr);
	GameService::setShared(nullptr);
	AdMediationClient::setShared(nullptr);
	io::AppDataInputStream::setRootPath(m_outerInputRoot.c_str());
	io::AppDataOutputStream::setRootPath(m_outerOutputRoot.c_str());
}

void ServiceHost::startGameCenter()
{
	gameCenter = GameApp::startGameCenter(&app, host, &context);
}

void ServiceHost::startAdmob()
{
	admob.reset(new Admob(&app, host, &context));
	// The host gets a plain pointer; admob keeps the ownership.
	host->prepareAdMob(admob.get());
}

void ServiceHost::pump()
{
	// Bounded: a call that keeps posting itself must not hang the test.
	for (int turn = 0; turn < 100 && pf::PostedCalls::runPending() > 0; ++turn)
	{
	}
}

void ServiceHost::note(const std::string& entry)
{
	// Without a host or an "events" table the entry is dropped, which can happen when replaceLogic
	// brings in a script that has no such table.
	if (!host || !host->isTable("events"))
		return;
	lua::LuaTable log = host->getTable("events");
	// Lua lists count from 1, so with three entries present the new one goes to index 4.
	log.setString(log.size() + 1, entry.c_str());
}

std::vector<std::string> ServiceHost::events()
{
	std::vector<std::string> log;
	if (!host || !host->isTable("events"))
		return log;
	const lua::LuaTable table = host->getTable("events");
	const int n = table.size();
	for (int i = 1; i <= n; ++i)
		log.push_back(table.getString(i).c_str());
	return log;
}

void ServiceHost::run(const std::string& script)
{
	lua->compile(script.data(), static_cast<int>(script.size()), "test", host.ptr());
}

std::string ServiceHost::value(const std::string& expression)
{
	// The expression is wrapped in a call, so it must be a single expression, not a statement: "1
	// + 2" gives "3". Each call overwrites __value in the host table.
	run("__value = _G.tostring(" + expression + ")");
	return host->getString("__value").c_str();
}

bool inOrder(const std::vector<std::string>& log, const std::vector<std::string>& entries)
{
	// The index of the next entry still to be found. For the log a, b, a, c and the entries a, c
	// it moves to 1 at the first a and to 2 at c, which is a match. An entry listed twice must
	// occur twice, and an empty list always matches.
	size_t at = 0;
	for (const std::string& entry : log)
	{
		if (at < entries.size() && entry == entries[at])
			++at;
	}
	return at == entries.size();
}

std::string joined(const std::vector<std::string>& log)
{
	std::string text;
	for (const std::string& entry : log)
		text += entry + "\n";
	return text;
}

} // servicestest
