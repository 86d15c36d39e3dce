#ifndef ZO_BENCHMARKS_SUPPORT_SCRIPTHOST_H
#define ZO_BENCHMARKS_SUPPORT_SCRIPTHOST_H

#include <GameKeys.h>
#include <GameLua.h>

#include <framework/App.h>
#include <framework/support/FakeOSInterface.h>
#include <game/LuaResources.h>
#include <lang/Ptr.h>
#include <lua/LuaState.h>

#include <string>

namespace benchsupport
{

/** The keys a benchmark's data folder is encrypted with. */
inline GameKeys benchKeys()
{
	GameKeys keys;
	keys.contentKey = lang::Array<unsigned char>(GameKeys::KEY_SIZE, 1);
	keys.saveKey = lang::Array<unsigned char>(GameKeys::KEY_SIZE, 2);
	return keys;
}

/** An application whose frames the benchmark runs itself. */
class BenchApp : public framework::App
{
public:
	explicit BenchApp(framework::OSInterface* os) : framework::App(os) {}
	void update(float, gr::Context*, int) override {}
};

/**
 * The game's script host on a folder of the benchmark's own, drawing into the given
 * context, with the benchmark's keys. The host goes before its interpreter.
 */
class ScriptHost
{
public:
	ScriptHost(const std::string& folder, gr::Context* context) :
		m_os(folder.c_str()),
		m_app(&m_os),
		m_lua(new lua::LuaState),
		m_resources(new game::LuaResources(m_lua, context))
	{
		m_app.setDataPath("data_iphone");
		m_host = new GameLua(&m_app, m_resources->getResources(), m_lua, context, benchKeys());
		m_host->setString("folder", folder.c_str());
	}

	~ScriptHost()
	{
		m_host = nullptr;
		m_resources = nullptr;
		m_lua = nullptr;
	}

	ScriptHost(const ScriptHost&) = delete;
	ScriptHost& operator=(const ScriptHost&) = delete;

	GameLua& host() { return *m_host; }
	const GameLua& host() const { return *m_host; }
	lua::LuaState* lua() { return m_lua; }

	/** Runs the script text, named as given, with the host as its environment. */
	void compile(const char* script, const char* name)
	{
		m_lua->compile(script, static_cast<int>(std::char_traits<char>::length(script)), name, m_host.ptr());
	}

private:
	frameworktest::FakeOSInterface m_os;
	BenchApp m_app;
	lang::Ptr<lua::LuaState> m_lua;
	lang::Ptr<game::LuaResources> m_resources;
	lang::Ptr<GameLua> m_host;
};

} // namespace benchsupport

#endif
