// Construction and destruction of the script host, and its small host operations.
#include <GameLua.h>

#include <GameKeys.h>
#include <LevelDownload.h>
#include <OutsideTableText.h>
#include <MaskedImage.h>
#include <Particles.h>

#include <audio/common/AudioOutput.h>
#include <box2d/b2_world.h>
#include <framework/App.h>
#include <framework/OSInterface.h>
#include <game/Resources.h>
#include <gr/Context.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/OutOfMemoryException.h>
#include <lua/LuaException.h>
#include <lua/LuaStackRestore.h>
#include <pf/DeviceID.h>
#include <pf/VideoPlayer.h>
#include <pf/WebView.h>

#include <stdio.h>

#include <new>

namespace
{

// Clip-count limits of the first five audio tracks, track 0 first.
const int s_trackClipLimits[] = {16, 4, 6, 3, 3};

// What the shut-down after memory ran out may need beyond the world it gives back: the
// play time's script and the settings' text, with room. The world kept from one level to
// the next used to hold as much in its pools.
const size_t SHUT_DOWN_RESERVE = 128 * 1024;

// A destructor reports what it cannot let escape; the text goes where the frame
// driver's own reports go.
void reportShutDownFailure(const char* step, const lang::Exception& e)
{
	fprintf(stderr, "Exception from game while %s: %s\n", step, e.getMessage().format().c_str());
}

OutsideTableText::Limits writableBack(OutsideTableText::Limits limits)
{
	limits.writable = true;
	return limits;
}

} // namespace

GameLua::GameLua(framework::App* app, game::Resources* resources, lua::LuaState* lua, gr::Context* context,
	const GameKeys& keys, const KeepAside& keepAside, const OutsideTableText::Limits& levelLimits,
	const OutsideTableText::Limits& fileLimits, net::SocketClock& downloadClock) :
	lua::LuaObject(lua),
	m_loadStatus(LOAD_LOADING),
	m_loadError(0),
	m_timeToNext(-1),
	m_context(context),
	m_app(app),
	m_resources(resources),
	m_particles(nullptr),
	m_keyPressedTable(lua),
	m_keyReleasedTable(lua),
	m_keyHoldTable(lua),
	m_cursorTable(lua),
	m_bgColor(0xFFFFFFFFu),
	m_historySlot(0),
	m_themeColor{0.f, 0.f, 0.f},
	m_groundColor{0.f, 0.f, 0.f},
	m_rockRollingClip(-1),
	m_woodRollingClip(-1),
	m_lightRollingClip(-1),
	m_snowRollingClip(-1),
	m_world(nullptr),
	m_objectsTable(lua),
	m_clippedTextTable(lua),
	m_physicsSimulationScale(1.f),
	m_physicsEnabled(false),
	m_levelLoading(false),
	m_editing(false),
	m_gameLogicLoaded(false),
	m_topLeftX(0.f),
	m_topLeftY(0.f),
	m_physicsAccumulator(0.f),
	m_worldScale(1.f),
	m_trailGroup(0),
	m_levelMinX(0),
	m_levelMaxX(0),
	m_gameCenter(nullptr),
	m_admob(nullptr),
	m_levelGeneration(0),
	m_levelStreamShipped(false),
	m_levelLimits(levelLimits),
	m_fileLimits(writableBack(fileLimits)),
	m_downloadClock(downloadClock),
	m_playerFiles(keepAside)
{
	m_maskedImage = new MaskedImage(m_context);
	m_shutDownReserve.resize(SHUT_DOWN_RESERVE);

	// The keys are settings of the run (the content key comes with the data, the
	// save key lives with the player's files), never constants of the program.
	contentKey = keys.contentKey;
	saveKey = keys.saveKey;

	registerFunctions();

	setString("uniqueDeviceId", pf::DeviceID().getDeviceIDHash());
	setNumber("screenWidth", static_cast<float>(m_context->width()));
	setNumber("screenHeight", static_cast<float>(m_context->height()));

	setTable("keyPressed", m_keyPressedTable);
	setTable("keyReleased", m_keyReleasedTable);
	setTable("keyHold", m_keyHoldTable);
	setTable("cursor", m_cursorTable);
	setTable("clippedText", m_clippedTextTable);
	setTable("objects", m_objectsTable);

	m_world = newWorld(b2Vec2(0.f, 20.f));
	try
	{
		// Before any level load can read a saved copy: one whose build ended the
		// last run is not built again.
		LevelBuildMark::recover(m_playerFiles);
		setTable("highscores", loadPersistentFile("highscores.lua"));
		setTable("settings", loadPersistentFile("settings.lua"));
		setTable("levelStarTable", loadPersistentFile("levelStarLimits.lua"));

		m_particles = new Particles(m_state, this, m_resources);
		m_particles->setSoftLimit(40.f, 0.5f);
		m_particles->setHardLimit(125.f);

		m_videoPlayer = new pf::VideoPlayer;
	}
	catch (...)
	{
		delete m_particles;
		m_particles = nullptr;
		delete m_world;
		m_world = nullptr;
		throw;
	}
}

GameLua::~GameLua()
{
	end();
	releaseWorld();
	delete m_particles;
	m_particles = nullptr;
	// The game ends in order: the level in play, built or not, did not end it.
	m_buildMark.end();
}

bool GameLua::end()
{
	// A host the application ended is not ended again by its destructor.
	if (m_ended)
		return m_keptAtEnd;
	m_ended = true;

	// No download may outlive the host it writes to; a cancelled one ends within
	// a fraction of a second.
	endDownloads(true);

	// The memory a frame ran out of is mostly the world's: the settings are saved
	// with it given back, or they would meet the shortage the frame met.
	if (m_memoryRanOut)
		emptyWorld();

	// Each step is caught on its own: a failing "calculatePlaytime" must not cost
	// the player the settings, and nothing may leave the destructor that calls this
	// too. The scripts run only with a world to reach. A script that fails here fails
	// the program, as one that fails in a frame does.
	bool playTimeKept = true;
	try
	{
		// Without the game logic there is no play time to calculate.
		if (m_gameLogicLoaded && m_world)
			call("calculatePlaytime");
	}
	catch (const lang::Exception& e)
	{
		reportShutDownFailure("calculating the play time", e);
		playTimeKept = false;
	}
	catch (...)
	{
		fprintf(stderr, "Unknown exception from game while calculating the play time!\n");
		playTimeKept = false;
	}
	m_keptAtEnd = saveSettingsAtEnd() && playTimeKept;
	return m_keptAtEnd;
}

b2World* GameLua::newWorld(const b2Vec2& gravity)
{
	b2World* world = new b2World(gravity);
	world->SetAllowSleeping(true);
	world->SetContactListener(this);
	world->SetContactFilter(this);
	return world;
}

void GameLua::releaseWorld()
{
	for (auto it = m_objectMap.begin(); it != m_objectMap.end(); ++it)
		delete it.value();
	// A table of its own, not one emptied: an emptied table hands its old pairs to the
	// next objects, and walks them in an order of what it held before.
	m_objectMap = ObjectMap();
	m_joints.clear();
	m_queuedRemovals.clear();
	// Destroys every body and joint the world still holds.
	delete m_world;
	m_world = nullptr;
	// A new world is not crowded until a step finds it so.
	m_worldCrowded = false;
}

void GameLua::renewWorld()
{
	const b2Vec2 gravity = m_world ? m_world->GetGravity() : b2Vec2(0.f, 20.f);
	// Had before the old world goes: memory that runs out leaves everything as it was.
	b2World* const world = newWorld(gravity);
	releaseWorld();
	m_world = world;
}

void GameLua::emptyWorld()
{
	const b2Vec2 gravity = m_world ? m_world->GetGravity() : b2Vec2(0.f, 20.f);
	// Every body and joint goes back before the new world takes its own memory.
	releaseWorld();
	std::vector<unsigned char>().swap(m_shutDownReserve);
	try
	{
		m_world = newWorld(gravity);
	}
	catch (const std::bad_alloc&)
	{
		// No world at all: the scripts are not called on one.
	}
}

bool GameLua::saveSettingsAtEnd()
{
	// The player loses the settings of this run: a line of its own says so, not the
	// report of a script's error.
	for (bool retried = false;; retried = true)
	{
		try
		{
			saveLuaFile("settings.lua", "settings", true);
			return true;
		}
		catch (const lang::OutOfMemoryException&)
		{
			// What the world holds is given back only now: the game is ending, and
			// the settings are worth more than the level in play.
			if (!retried)
			{
				emptyWorld();
				continue;
			}
			// No message is made while memory is out.
			fputs("The settings could not be saved: out of memory\n", stderr);
		}
		catch (const lang::Exception& e)
		{
			fprintf(stderr, "The settings could not be saved: %s\n", e.getMessage().format().c_str());
		}
		catch (...)
		{
			fputs("The settings could not be saved: unknown exception\n", stderr);
		}
		return false;
	}
}

void GameLua::activate(bool active)
{
	if (!m_gameLogicLoaded)
		return;
	call(active ? "gameResumed" : "gamePaused");
}

void GameLua::createAssets()
{
	try
	{
		call("createStartUpAssets");
	}
	catch (const lua::LuaException& e)
	{
		// Without the game logic the call cannot succeed; the reason worth
		// reading is why the logic did not load.
		if (m_gameLogicLoaded || m_gameLogicError.length() == 0)
			throw;
		lang::throwError<lua::LuaException>(
			lua::LuaException(lang::Format("The game logic did not load: {0}", m_gameLogicError)));
	}
	audio::AudioOutput* output = m_resources->getAudioOutput();
	if (!output)
		return;
	for (int track = 0; track < static_cast<int>(sizeof(s_trackClipLimits) / sizeof(s_trackClipLimits[0])); ++track)
		output->setClipCountLimit(track, s_trackClipLimits[track]);
}

void GameLua::prepareAdMob(Admob* admob)
{
	m_admob = admob;
}

unsigned int GameLua::getBGColor() const
{
	return m_bgColor;
}

void GameLua::requestExit()
{
	m_app->quit(0);
}

void GameLua::print(lang::String text)
{
	// The text is printed as it is, never read as a format.
	lang::Debug::printf("%s", text.c_str());
}

void GameLua::printGlobals()
{
	lua::LuaStackRestore guard(m_state);
	push();
	const int index = m_state->top();
	m_state->pushNil();
	while (m_state->next(index))
	{
		if (m_state->type(-1) != lua::LuaState::TYPE_FUNCTION)
		{
			// Reading a number key as text would turn it into a string under next's feet.
			if (m_state->type(-2) == lua::LuaState::TYPE_STRING)
				lang::Debug::printf("Name: %s\n", m_state->toString(-2));
			else if (m_state->type(-2) == lua::LuaState::TYPE_NUMBER)
				lang::Debug::printf("Number: %f\n", static_cast<double>(m_state->toNumber(-2)));
		}
		m_state->pop(1);
	}
}

void GameLua::setGameOn(bool on)
{
	// During a game the screen stays on.
	m_app->os()->allowSleep(!on);
}

void GameLua::setEditing(bool editing)
{
	m_editing = editing;
}

void GameLua::goToTaskSwitcherLua()
{
}
