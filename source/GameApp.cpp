// The game's application: the framework's two hooks, start-up, shut-down and the
// life-cycle events. The frame and the input callbacks are in GameAppFrame.cpp.
#include "GameApp.h"

#include "Admob.h"
#include "GameAppirater.h"
#include "GameCenter.h"
#include "GameFlurry.h"
#include <linux/ServiceSettings.h>

#include <GameKeys.h>
#include <GameLua.h>
#include <KeepAside.h>

#include <framework/OSInterface.h>
#include <game/LuaResources.h>
#include <gr/Context.h>
#include <gr/Shader.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lua/LuaState.h>
#include <pf/Accelerometer.h>

#include <stdlib.h>

namespace
{

lang::String s_datapath;
lang::String s_imagePath;
lang::String s_fontPath;
lang::String s_audioPath;
lang::String s_localizationPath;
lang::String s_levelPath;
lang::String s_scriptPath;
lang::String s_deviceModel;
bool s_liteVersion = false;
bool s_betaVersion = false;

// Created on the GL ES 2 back ends only; this one reports PLATFORM_OGLES.
const int SHADER_PLATFORM = 5;
const char* const s_startUpShaders[] = {"shaders/2d-sprite-alpha-masked", "shaders/2d-sprite", "shaders/2d-sprite-alpha",
	"shaders/2d-vertexcolor-alpha", "shaders/2d-vertexcolor"};


} // namespace

namespace framework
{

void configure(App::Configuration& config, OSInterface&)
{
	config.orientation = gr::Context::ORIENTATION_270;
	config.fullscreen = true;
	s_datapath = "data_iphone";
	s_imagePath = "images";
	s_fontPath = "fonts";
	s_audioPath = "audio";
	s_localizationPath = "localization";
	s_levelPath = "levels";
	s_scriptPath = "scripts";
	s_deviceModel = "iphone";
	// The edition is fixed: the lite one.
	s_liteVersion = true;
}

App* init(OSInterface* os, gr::Context* context)
{
	return new GameApp(context, os, GameKeys::load(os));
}

} // framework

GameApp::GameApp(gr::Context* context, framework::OSInterface* os, const GameKeys& keys,
	const OutsideTableText::Limits& levelLimits) :
	framework::App(os),
	m_worldScale(1.f),
	m_previousWorldScale(1.f),
	m_audioActive(false),
	m_keyPressed(),
	m_keyReleased(),
	m_zooming(false),
	m_initialDistance(0.f),
	m_initialScale(1.f)
{
	try
	{
		start(context, keys, levelLimits);
	}
	catch (...)
	{
		// The members would be released in declaration order, the interpreter and
		// "res" before the host whose destructor still runs scripts.
		shutDown();
		throw;
	}
}

void GameApp::start(gr::Context* context, const GameKeys& keys, const OutsideTableText::Limits& levelLimits)
{
	m_luaState = new lua::LuaState;
	m_accelerometer = new pf::Accelerometer;
	m_luaResources = new game::LuaResources(m_luaState, context);

	setDataPath(s_datapath);
	context->setShaderPath(path("shaders/"));
	m_luaResources->setPath(path(""));
	openFileBundle();

	if (context->nativeWidth() == 640 && context->nativeHeight() == 960)
		s_deviceModel = "iphone4";

	m_gameLua = new GameLua(this, m_luaResources->getResources(), m_luaState, context, keys, KeepAside(), levelLimits);
	publishPaths();
	// Data built with another key would fail file by file; one check says why.
	m_gameLua->checkContentKey(path(s_scriptPath + "/gamelogic.lua"));
	loadDataScripts();
	m_gameLua->compile(path(s_scriptPath + "/gamelogic.lua"));
	clearPaths();

	createStartUpShaders(context);
	clearKeys();
	m_gameLua->createAssets();
	applyLocaleAndSettings();
	startServices(context);
}

void GameApp::openFileBundle()
{
	try
	{
		m_fileBundle = new io::FileBundle;
		m_fileBundle->parseIndex(path("bundleIndex.idx"), path(""));
		io::FileInputStream::sm_fileBundle = m_fileBundle;
	}
	catch (const lang::Exception&)
	{
		lang::Debug::printf("Can't find bundle, using files directly...\n");
	}
}

void GameApp::publishPaths()
{
	m_gameLua->setString("imagePath", s_imagePath);
	m_gameLua->setString("fontPath", s_fontPath);
	m_gameLua->setString("audioPath", s_audioPath);
	m_gameLua->setString("localizationPath", s_localizationPath);
	m_gameLua->setString("levelPath", s_levelPath);
	m_gameLua->setString("scriptPath", s_scriptPath);
	m_gameLua->setString("deviceModel", s_deviceModel);
	m_gameLua->setBoolean("isLiteVersion", s_liteVersion);
	m_gameLua->setBoolean("isBetaVersion", s_betaVersion);
}

void GameApp::loadDataScripts()
{
	m_gameLua->loadLuaFile(s_scriptPath + "/starLimits.lua", "starTable");
	m_gameLua->loadLuaFile(s_scriptPath + "/particles.lua", "particleTable");
	const lang::String edition = s_liteVersion ? "/iphonelite" : "/iphone";
	m_gameLua->loadLuaFile(s_scriptPath + edition + "/leaderboards.lua", "leaderboards");
	m_gameLua->loadLuaFile(s_scriptPath + edition + "/achievements.lua", "");
	m_gameLua->loadLuaFile(s_scriptPath + "/loadlist.lua", "");
}

void GameApp::clearPaths()
{
	// Their values live on in the framework's data path and in the host table.
	s_datapath = lang::String();
	s_imagePath = lang::String();
	s_fontPath = lang::String();
	s_audioPath = lang::String();
	s_localizationPath = lang::String();
	s_levelPath = lang::String();
	s_scriptPath = lang::String();
	s_deviceModel = lang::String();
}

void GameApp::createStartUpShaders(gr::Context* context)
{
	if (context->platform() != SHADER_PLATFORM)
		return;
	for (const char* name : s_startUpShaders)
		lang::Ptr<gr::Shader> shader = context->createShader(path(name), 0);
}

void GameApp::clearKeys()
{
	lua::LuaTable keyPressed = m_gameLua->getTable("keyPressed");
	lua::LuaTable keyReleased = m_gameLua->getTable("keyReleased");
	lua::LuaTable keyHold = m_gameLua->getTable("keyHold");
	for (int code = 0; code < KEY_COUNT; ++code)
	{
		m_keyPressed[code] = false;
		m_keyReleased[code] = false;
		const char* name = toString(static_cast<KeyType>(code));
		keyPressed.setBoolean(name, false);
		keyReleased.setBoolean(name, false);
		keyHold.setBoolean(name, false);
	}
}

void GameApp::applyLocaleAndSettings()
{
	game::Resources* resources = m_luaResources->getResources();
	resources->loadLocale("TEXTS_BASIC", "en_EN");
	resources->useLocale("en_EN");

	float volume = 1.f;
	if (m_gameLua->isTable("settings"))
	{
		lua::LuaTable settings = m_gameLua->getTable("settings");
		if (settings.isNumber("volume"))
			volume = settings.getNumber("volume");
	}
	resources->setMasterVolume(volume);

	if (os()->isSilentProfile() && m_gameLua->isTable("settings"))
		m_gameLua->getTable("settings").setBoolean("audioEnabled", false);
}

void GameApp::startServices(gr::Context* context)
{
	m_accelerometer->start();
	GameAppirater::appStarted();
	// The key is a setting of the lite edition, never a constant of the program.
	if (s_liteVersion)
		GameFlurry::startSession(ServiceSettings::analyticsKey().c_str());

	m_gameCenter = startGameCenter(this, m_gameLua, context);

	if (s_liteVersion)
	{
		m_admob.reset(new Admob(this, m_gameLua, context));
		m_gameLua->prepareAdMob(m_admob.get());
	}
}

std::unique_ptr<GameCenter> GameApp::startGameCenter(framework::App* app, GameLua* gameLua, gr::Context* context)
{
	std::unique_ptr<GameCenter> gameCenter(new GameCenter(app, gameLua, context));
	if (GameCenter::isGameCenterAvailable())
	{
		gameLua->setBoolean("gameCenterSupported", true);
		gameCenter->firstInit();
	}
	else
	{
		lang::Debug::printf("GameCenter support not available.");
		gameLua->setBoolean("gameCenterSupported", false);
	}
	return gameCenter;
}

GameApp::~GameApp()
{
	shutDown();
}

void GameApp::shutDown()
{
	GameFlurry::endSession();
	// The host goes first: its destructor ends it where the shell did not (a start that
	// failed, a game deleted without a quit), running the scripts' "calculatePlaytime"
	// and saving the settings, and those scripts may still use "res", the game service
	// and the advertising, so all of them outlive it.
	m_gameLua = nullptr;
	m_gameCenter.reset();
	m_admob.reset();
	s_datapath = lang::String();
	if (m_fileBundle && io::FileInputStream::sm_fileBundle == m_fileBundle)
		io::FileInputStream::sm_fileBundle = nullptr;
	m_luaResources = nullptr;
	m_accelerometer = nullptr;
	m_luaState = nullptr;
	m_fileBundle = nullptr;
}

void GameApp::activate(bool active)
{
	framework::App::activate(active);
	if (m_gameLua)
		m_gameLua->activate(active);
	if (active)
	{
		if (m_accelerometer)
			m_accelerometer->start();
		GameAppirater::appBecameActive();
	}
	else if (m_accelerometer)
	{
		m_accelerometer->stop();
	}
}

bool GameApp::activateAudio(bool active)
{
	m_audioActive = active;
	bool soundEnabled = true;
	if (m_gameLua && m_gameLua->isTable("settings"))
	{
		lua::LuaTable settings = m_gameLua->getTable("settings");
		if (settings.isBoolean("audioEnabled"))
			soundEnabled = settings.getBoolean("audioEnabled");
	}
	game::Resources* resources = m_luaResources ? m_luaResources->getResources() : nullptr;
	if (!resources)
		return true;
	if (active)
	{
		bool started = true;
		if (soundEnabled && resources->getAudioOutput())
			started = resources->startAudioOutput();
		if (resources->getAudioInput())
			resources->startAudioInput();
		return started;
	}
	resources->stopAudioInput();
	resources->stopAudioOutput();
	return true;
}

bool GameApp::end()
{
	return m_gameLua ? m_gameLua->end() : true;
}

void GameApp::endFailedCall()
{
	// Memory runs out in the key tables, the scene, the cursor or "gamePaused" as well as
	// in the host's part of a frame: it is the same shortage, which the shut-down must
	// know of, whichever call met it.
	if (m_gameLua)
		m_gameLua->endFailedFrame();
	throw;
}
