#ifndef ZO_TESTS_GAME_GAMEFIXTURE_H
#define ZO_TESTS_GAME_GAMEFIXTURE_H

#include "OneBudget.h"

#include <GameKeys.h>
#include <GameLua.h>
#include <KeepAside.h>
#include <encrypt.h>

#include <framework/App.h>
#include <framework/support/FakeOSInterface.h>
#include <game/LuaResources.h>
#include <gr/support/FakeContext.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <lang/Exception.h>
#include <lua/LuaState.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <stdexcept>
#include <string>

namespace gametest
{

inline lang::Array<unsigned char> bytes(const std::string& s)
{
	lang::Array<unsigned char> a(static_cast<int>(s.size()));
	for (size_t i = 0; i < s.size(); ++i)
		a[static_cast<int>(i)] = static_cast<unsigned char>(s[i]);
	return a;
}

inline std::string text(const lang::Array<unsigned char>& a)
{
	return std::string(reinterpret_cast<const char*>(a.data()), static_cast<size_t>(a.size()));
}

inline lang::Array<unsigned char> makeKey(int seed)
{
	lang::Array<unsigned char> key(GameKeys::KEY_SIZE);
	for (int i = 0; i < key.size(); ++i)
		key[i] = static_cast<unsigned char>(seed * 31 + i * 7);
	return key;
}

inline std::string encrypted(const lang::Array<unsigned char>& key, const std::string& plain)
{
	lang::Array<unsigned char> out;
	if (!encrypt(key, bytes(plain), out))
		throw std::runtime_error("encrypt failed");
	return text(out);
}

// Bytecode of a chunk, as the precompiler would write it.
inline std::string precompiled(const std::string& source)
{
	lua_State* L = luaL_newstate();
	std::string code;
	if (luaL_loadbuffer(L, source.c_str(), source.size(), "chunk") == 0)
	{
		lua_dump(L,
			[](lua_State*, const void* p, size_t n, void* out) {
				static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
				return 0;
			},
			&code);
	}
	lua_close(L);
	return code;
}

inline std::string decrypted(const lang::Array<unsigned char>& key, const std::string& cipher)
{
	lang::Array<unsigned char> out;
	if (!decrypt(key, bytes(cipher), out))
		return "<does not decrypt>";
	return text(out);
}

/**
 * A data folder ("data/data_iphone/...") and a documents folder ("docs/") in a
 * temporary folder, the documents streams pointed at it, and two fixed keys.
 */
class GameFolders : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;
	GameKeys keys;

	GameFolders()
	{
		keys.contentKey = makeKey(1);
		keys.saveKey = makeKey(2);
		folder.write("docs/.keep", "");
		io::AppDataInputStream::setRootPath(docs().c_str());
		io::AppDataOutputStream::setRootPath(docs().c_str());
	}

	~GameFolders() override
	{
		io::AppDataInputStream::setRootPath("");
		io::AppDataOutputStream::setRootPath("");
	}

	std::string dataPath() const { return folder.path() + "/data"; }
	std::string docs() const { return folder.path() + "/docs/"; }

	/** A file of data_iphone/, encrypted under the content key. */
	void writeData(const std::string& name, const std::string& plain)
	{
		folder.write("data/data_iphone/" + name, encrypted(keys.contentKey, plain));
	}

	/** A file of the documents folder, encrypted under the save key. */
	void writeDocument(const std::string& name, const std::string& plain)
	{
		folder.write("docs/" + name, encrypted(keys.saveKey, plain));
	}

	std::string readDocument(const std::string& name) const { return decrypted(keys.saveKey, folder.read("docs/" + name)); }
};

/** A landscape phone screen of 480 by 320 pixels on a device of the given native size. */
class PhoneContext : public grtest::FakeContext
{
public:
	PhoneContext(int nativeWidth, int nativeHeight) :
		grtest::FakeContext(480, 320, ORIENTATION_270), m_nativeWidth(nativeWidth), m_nativeHeight(nativeHeight)
	{
	}
	int nativeWidth() const override { return m_nativeWidth; }
	int nativeHeight() const override { return m_nativeHeight; }

private:
	int m_nativeWidth;
	int m_nativeHeight;
};

/** An application that runs no frames, for a script host on its own. */
class IdleApp : public framework::App
{
public:
	explicit IdleApp(framework::OSInterface* os) : framework::App(os) {}
	void update(float, gr::Context*, int) override {}
};

/** A script host on its own, with an application that runs no frames and a fake context. */
class HostFixture : public GameFolders
{
protected:
	frameworktest::FakeOSInterface os{dataPath().c_str()};
	grtest::FakeContext context{480, 320, gr::Context::ORIENTATION_270};
	lang::Ptr<lua::LuaState> lua = new lua::LuaState;
	std::unique_ptr<IdleApp> app;
	lang::Ptr<game::LuaResources> resources;
	lang::Ptr<GameLua> host;
	/**
	 * The budgets levels from outside are checked under in the next host made: the
	 * game's, but for processor time, which a loaded machine stretches; an endless
	 * level runs out of instructions (a test of time hands in its own).
	 */
	OutsideTableText::Limits levelLimits = instructionsAlone();
	/** The budgets the player's files are checked under in the next host made, likewise. */
	OutsideTableText::Limits fileLimits = instructionsAlone(OutsideTableText::Limits::writableBack());
	/** The clock the next host made waits on for the level server; it must outlive the host. */
	net::SocketClock* downloadClock = &net::SocketClock::system();

	~HostFixture() override { destroyHost(); }

	void makeHost(const KeepAside& keepAside = KeepAside())
	{
		if (!app)
		{
			app.reset(new IdleApp(&os));
			app->setDataPath("data_iphone");
			resources = new game::LuaResources(lua, &context);
		}
		host = new GameLua(app.get(), resources->getResources(), lua, &context, keys, keepAside, levelLimits, fileLimits,
			*downloadClock);
		run("function calculatePlaytime() end");
	}

	void destroyHost() { host = nullptr; }

	void run(const std::string& code)
	{
		lua->compile(code.c_str(), static_cast<int>(code.size()), "test", host.ptr(), lua::LuaState::CHUNK_SOURCE_ONLY);
	}

	std::string runFailure(const std::string& code)
	{
		try
		{
			run(code);
		}
		catch (const lang::Exception& e)
		{
			return e.getMessage().format().c_str();
		}
		return "";
	}

	bool isTrue(const std::string& expression)
	{
		run("result = " + expression);
		return host->isBoolean("result") && host->getBoolean("result");
	}
};

} // gametest

#endif
