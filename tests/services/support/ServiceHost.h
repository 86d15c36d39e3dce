#ifndef SERVICESTEST_SERVICEHOST_H
#define SERVICESTEST_SERVICEHOST_H

#include <GameLua.h>
#include <framework/App.h>
#include <framework/OSInterface.h>
#include <framework/support/FakeOSInterface.h>
#include <gr/support/FakeContext.h>
#include <lua/LuaState.h>
#include <pf/linux/AlertResponder.h>
#include <support/TempFolder.h>
#include <memory>
#include <string>
#include <vector>

class Admob;
class GameCenter;

namespace servicestest
{

class ServiceHost;

/** An OS interface whose frame driver holds and restarts the frames as the framework's does. */
class ServiceOS : public frameworktest::FakeOSInterface
{
public:
	ServiceOS(ServiceHost* host, const std::string& dataPath) : FakeOSInterface(dataPath.c_str()), m_host(host) {}

	/** Activates the application and its sound, as starting the frame driver does. */
	void startUpdate() override;
	/** Deactivates the application and its sound, as stopping the frame driver does. */
	void stopUpdate() override;

private:
	ServiceHost* m_host;
};

/** The application as the game's is to its host: activation reaches the scripts. */
class ServiceApp : public framework::App
{
public:
	ServiceApp(framework::OSInterface* os, ServiceHost* host) : App(os), m_host(host) {}

	void update(float, gr::Context*, int) override {}
	void activate(bool active) override;
	bool activateAudio(bool active) override;

private:
	ServiceHost* m_host;
};

/** Answers every alert with its first button and writes it into the log. */
class RecordingResponder : public pf::AlertResponder
{
public:
	explicit RecordingResponder(ServiceHost* host) : m_host(host) {}
	int choose(const lang::String& title, const lang::String& message, const pf::AlertButton* buttons,
		int count) override;

private:
	ServiceHost* m_host;
};

/**
 * A real script host over a fake rendering context, running a small game logic
 * whose service callbacks write their names into the script table "events", as
 * the application, the OS interface and the alerts do ("stopUpdate",
 * "activateAudio 0", "alert Achievements: ..."), so one ordered log shows what
 * happened. The documents folder is a temporary one; the game logic defines
 * the data tables "achievements" (two entries) and "leaderboards" (one).
 */
class ServiceHost
{
public:
	/**
	 * The game logic's own text runs after the standard callbacks, or alone when
	 * replaceLogic is set (a real game's logic, which defines its own).
	 */
	explicit ServiceHost(const std::string& extraScript = "",
		gr::Context::OrientationType orientation = gr::Context::ORIENTATION_270, const std::string& docs = "",
		bool replaceLogic = false);
	~ServiceHost();

	testsupport::TempFolder folder;
	lang::Ptr<lua::LuaState> lua;
	grtest::FakeContext context;
	ServiceOS os;
	ServiceApp app;
	RecordingResponder responder;
	lang::Ptr<GameLua> host;
	std::unique_ptr<GameCenter> gameCenter;
	std::unique_ptr<Admob> admob;

	/** The documents folder, ending in '/': a folder of its own unless one was given. */
	std::string docs() const { return m_docs; }

	/** The wrapper made by the application's start-up: "gameCenterSupported" and the first sign-in. */
	void startGameCenter();

	/** The advertising wrapper as the application makes it. */
	void startAdmob();

	/** Runs the event loop's posted calls until none are left. */
	void pump();

	/** Appends an entry to the log. */
	void note(const std::string& entry);

	/** The log. */
	std::vector<std::string> events();

	/** Runs script text in the host table. */
	void run(const std::string& script);

	/** A value of the host table by a script expression, as text ("nil", "true", "1234", ...). */
	std::string value(const std::string& expression);

private:
	std::string m_docs;
	// The documents folder of the host made before this one, which may outlive it and
	// still saves its settings there when it ends.
	std::string m_outerInputRoot;
	std::string m_outerOutputRoot;
};

/** True when the entries appear in the log in this order (others may lie between). */
bool inOrder(const std::vector<std::string>& log, const std::vector<std::string>& entries);

/** The log as one text, for failure messages. */
std::string joined(const std::vector<std::string>& log);

} // servicestest

#endif
