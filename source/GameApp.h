#ifndef GAMEAPP_H
#define GAMEAPP_H

#include <OutsideTableText.h>

#include <framework/App.h>
#include <lang/Ptr.h>
#include <memory>

class Admob;
class GameCenter;
class GameKeys;
class GameLua;

namespace game
{
class LuaResources;
}

namespace io
{
class FileBundle;
}

namespace lua
{
class LuaState;
}

namespace pf
{
class Accelerometer;
}

/**
 * The game's application: builds the whole game at start-up in a fixed order,
 * runs one frame per update call, and tears the game down so that the script
 * host goes first, while everything its last script calls use still exists.
 */
class GameApp : public framework::App
{
public:
	/**
	 * Builds the game. levelLimits are the budgets a level from the player's saved
	 * copy or the level server is checked under (GameLua); the game takes the
	 * defaults, a test hands in its own so that one budget runs out and not another.
	 * A failure leaves nothing behind and passes on with its reason (for example a
	 * game logic that did not load).
	 */
	GameApp(gr::Context* context, framework::OSInterface* os, const GameKeys& keys,
		const OutsideTableText::Limits& levelLimits = OutsideTableText::Limits());
	~GameApp() override;

	void update(float dt, gr::Context* context, int) override;
	void keyDown(KeyType key) override;
	void keyUp(KeyType key) override;
	void mouseMove(int x, int y) override;
	void mouseWheel(int delta) override;
	void activate(bool active) override;
	bool activateAudio(bool active) override;
	/**
	 * Memory that ran out in any call into the game, a frame or an event between frames,
	 * ends it as the game's own out-of-memory failure, which the shut-down answers by
	 * giving the world back first (GameLua::endFailedFrame); any other failure passes on.
	 */
	[[noreturn]] void endFailedCall() override;
	/**
	 * The scripts' "calculatePlaytime" and the save of the player's settings (GameLua::end),
	 * while the game service, the advertising and "res" are there for the scripts; false
	 * when the settings could not be saved.
	 */
	bool end() override;

	float getWorldScale() const { return m_worldScale; }
	float getPreviousWorldScale() const { return m_previousWorldScale; }
	bool isAudioActive() const { return m_audioActive; }
	/** Sets the zoom and its previous value alike, so the frame sees no zoom step. */
	void setWorldScale(float scale);
	GameLua* getGameLua() const { return m_gameLua; }

	/**
	 * The game service wrapper as start-up makes it: published to the scripts as
	 * "gameCenterSupported", and signing in when the service is available.
	 */
	static std::unique_ptr<GameCenter> startGameCenter(framework::App* app, GameLua* gameLua, gr::Context* context);

private:
	float m_worldScale;
	float m_previousWorldScale;
	bool m_audioActive;
	lang::Ptr<io::FileBundle> m_fileBundle;
	lang::Ptr<lua::LuaState> m_luaState;
	lang::Ptr<GameLua> m_gameLua;
	std::unique_ptr<GameCenter> m_gameCenter;
	std::unique_ptr<Admob> m_admob;
	lang::Ptr<pf::Accelerometer> m_accelerometer;
	lang::Ptr<game::LuaResources> m_luaResources;
	bool m_keyPressed[KEY_COUNT];
	bool m_keyReleased[KEY_COUNT];
	/** The pinch in progress: two touches down, their first distance and the scale then. */
	bool m_zooming;
	float m_initialDistance;
	float m_initialScale;

	void start(gr::Context* context, const GameKeys& keys, const OutsideTableText::Limits& levelLimits);
	// The start-up's steps
	void openFileBundle();
	void publishPaths();
	void loadDataScripts();
	void clearPaths();
	void createStartUpShaders(gr::Context* context);
	void clearKeys();
	void applyLocaleAndSettings();
	void startServices(gr::Context* context);
	// The frame's steps (GameAppFrame.cpp)
	void pinchZoom();
	void publishKeys();
	void volumeKeys();
	void switchOrientation(gr::Context* context);
	void switchResolution(gr::Context* context);
	/** The shut-down steps; also what a failed start-up undoes. Never throws. */
	void shutDown();

	GameApp(const GameApp&) = delete;
	GameApp& operator=(const GameApp&) = delete;
};

#endif
