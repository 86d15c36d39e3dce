// The level description: "loadLevel" gives the level a new world and hands the level
// text to the scripts as "loadedObjects"; "saveLevel" writes the current level, gathered
// from "objects", as Lua table text into the documents folder, and "describeLevel" gives
// the scripts that text read back.
#include <GameLua.h>

#include "OutOfMemory.h"

#include <OutsideTableText.h>
#include <Particles.h>

#include <box2d/b2_common.h>
#include <box2d/b2_world.h>
#include <io/AppDataOutputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/OutOfMemoryException.h>
#include <lua/LuaException.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>

#include <cstring>
#include <mutex>
#include <new>

namespace
{

/** A key of the level description and where saveLevel takes it from in "objects". */
struct LevelKey
{
	enum Kind
	{
		TEXT,
		NUMBER,
		BOOLEAN,
		TABLE
	};
	const char* from;
	const char* to;
	Kind kind;
};

// In the order of the level description; "world" is built apart.
const LevelKey s_levelKeys[] = {
	{"theme", "theme", LevelKey::TEXT},
	{"birdCameraData", "birdCameraData", LevelKey::TABLE},
	{"levelWeather", "weather", LevelKey::TABLE},
	{"castleCameraData", "castleCameraData", LevelKey::TABLE},
	{"physicsToWorld", "physicsToWorld", LevelKey::NUMBER},
	{"joints", "joints", LevelKey::TABLE},
	{"counts", "counts", LevelKey::TABLE},
	{"doNotWaitForMovingObjects", "doNotWaitForMovingObjects", LevelKey::BOOLEAN},
	{"themeSprites", "themeSprites", LevelKey::TABLE},
};

// The keys of an object's entry in a saved level that are written only when the
// object's table holds a number under them.
const char* const s_optionalObjectKeys[] = {"strength", "owner", "startNumber"};

// What a level keeps of an object: its place, its name and its kind.
lua::LuaTable objectEntry(lua::LuaState* state, const lua::LuaTable& object)
{
	lua::LuaTable entry(state);
	entry.setNumber("angle", object.getNumber("angle"));
	entry.setNumber("x", object.getNumber("x"));
	entry.setNumber("y", object.getNumber("y"));
	entry.setString("name", object.getString("name"));
	entry.setString("definition", object.getString("definition"));
	for (const char* key : s_optionalObjectKeys)
	{
		if (object.isNumber(key))
			entry.setNumber(key, object.getNumber(key));
	}
	return entry;
}

} // namespace

void GameLua::loadLevel(lang::String)
{
	// Bodies cannot be destroyed while the world steps (from a contact callback).
	if (m_world && m_world->IsLocked())
		lang::throwError<lua::LuaException>(
			lua::LuaException(lang::Format("loadLevel cannot run while the physics world steps")));

	m_physicsAccumulator = 0.f;
	// Contacts are ignored while the flag is set: it is cleared however this ends.
	struct LoadingFlag
	{
		bool& flag;
		explicit LoadingFlag(bool& f) : flag(f) { flag = true; }
		~LoadingFlag() { flag = false; }
	} loading(m_levelLoading);
	m_rockRollingClip = -1;
	m_woodRollingClip = -1;
	m_lightRollingClip = -1;

	// The level before this one, when it came from outside and the world never
	// stepped with it, did not build.
	dropUnsteppedCopy();

	lang::Debug::printf("Loading blocks...\n");
	loadLuaFile(getString("scriptPath") + "/blocks.lua", "blockTable");

	b2_maxTranslation = 2.f;

	if (m_particles)
	{
		m_particles->clearAll();
		m_particles->setSoftLimit(40.f, 0.5f);
		m_particles->setHardLimit(125.f);
	}
	for (int i = 0; i < 6; ++i)
	{
		m_trailPoints[i].clear();
		m_trailPuffs[i].clear();
	}

	lang::Debug::printf("Loading level from file...\n");
	// The level is taken out of the stream at once, so a download that finishes
	// while the level is read keeps its text for the next call. Only a shipped
	// level's text runs here; a level from outside comes as its checked data.
	lang::Array<unsigned char> text;
	bool shipped;
	lang::Ptr<OutsideTableText> data;
	lang::String copyName;
	{
		std::lock_guard<lang::Mutex> lock(m_levelMutex);
		shipped = m_levelStreamShipped;
		const int size = shipped ? m_levelStream.available() : 0;
		text.resize(size);
		if (size > 0)
			std::memcpy(text.data(), m_levelStream.data(), static_cast<size_t>(size));
		data = m_levelData;
		copyName = m_levelCopyName;
		m_levelStream.reset(nullptr, 0);
		m_levelData = nullptr;
	}
	// A level from outside is marked before any of it is built, until its first
	// steps: one that ends the program in between is kept aside at the next start,
	// instead of ending it again. Any other level leaves no mark of the one before.
	if (data)
		m_buildMark.begin(copyName);
	else
		m_buildMark.end();
	m_unsteppedCopy = data ? copyName : lang::String();
	try
	{
		if (shipped)
		{
			// The game's own level: its global names resolve in its own table alone.
			lua::LuaTable level(m_state);
			m_state->compile(reinterpret_cast<const char*>(text.data()), text.size(), "level", &level,
				lua::LuaState::CHUNK_ANY);
			setTable("loadedObjects", level);
		}
		else
		{
			// A level from outside does not run again here: the scripts get a copy
			// of the tables its check made, which costs no more than the data.
			setTable("loadedObjects", data ? data->copyTo(m_state) : lua::LuaTable(m_state));
		}
	}
	catch (const lang::Exception&)
	{
		// Nothing of the level is built, and not for a fault of its own: its copy stays.
		m_buildMark.end();
		m_unsteppedCopy = lang::String();
		// The game's interpreter out of memory is no fault of the level: it ends the frame.
		if (isOutOfMemory())
			throw;
		lang::Debug::printf("Unable to load level.\n");
	}

	lang::Debug::printf("Removing physics objects...\n");
	// Each level starts in a world of its own. A world kept from the levels before,
	// its bodies taken out one by one, would give the new bodies the places, proxies
	// and pairs the old ones left, in an order of their own: the same level would
	// not play the same twice. The old world goes last: memory that runs out while
	// the level is read leaves it whole, for the shut-down to give back.
	renewWorld();
}

lua::LuaTable GameLua::levelDescription()
{
	lua::LuaTable level(m_state);
	const lua::LuaTable& objects = m_objectsTable;
	for (const LevelKey& key : s_levelKeys)
	{
		switch (key.kind)
		{
		case LevelKey::TEXT:
			if (objects.isString(key.from))
			{
				// The script's text itself, which through a C string would end at a zero byte;
				// a number is written as its text, as the scripts write it.
				lua::LuaStackRestore guard(m_state);
				level.push();
				m_state->pushString(key.to);
				objects.pushMember(key.from);
				if (m_state->type(-1) == lua::LuaState::TYPE_NUMBER)
				{
					m_state->pop(1);
					m_state->pushString(objects.getString(key.from));
				}
				m_state->setTable(-3);
			}
			break;
		case LevelKey::NUMBER:
			if (objects.isNumber(key.from))
				level.setNumber(key.to, objects.getNumber(key.from));
			break;
		case LevelKey::BOOLEAN:
			if (objects.isBoolean(key.from))
				level.setBoolean(key.to, objects.getBoolean(key.from));
			break;
		case LevelKey::TABLE:
			// Tables go whole, with everything the scripts keep in them.
			if (objects.isTable(key.from))
				level.setTable(key.to, objects.getTable(key.from));
			break;
		}
	}

	lua::LuaTable world(m_state);
	if (objects.isTable("world"))
	{
		lua::LuaStackRestore guard(m_state);
		objects.getTable("world").push();
		const int index = m_state->top();
		m_state->pushNil();
		while (m_state->next(index))
		{
			if (m_state->type(-1) == lua::LuaState::TYPE_TABLE)
			{
				// Any key but a string ends the save here, before a file is touched.
				const lang::String key = m_state->toString(-2);
				world.setTable(key, objectEntry(m_state, m_state->toTable(-1)));
			}
			m_state->pop(1);
		}
	}
	level.setTable("world", world);
	return level;
}

void GameLua::saveLevel(lang::String name)
{
	// The whole text is made before the file is opened, and the file replaces an
	// older one only once it is complete. The data folder is read-only once the
	// game is installed, so levels are saved among the player's files.
	io::ByteArrayOutputStream text;
	levelDescription().write(&text, 0, false);
	io::AppDataOutputStream out(name + ".lua");
	out.write(text.data(), text.size());
	out.close();
}

int GameLua::describeLevel(lua::LuaState* state)
{
	// The level the player keeps and the file saveLevel writes are one text: the
	// level comes back from either as that text reads, whatever "objects" holds
	// (false, empty tables, numbers as the file keeps them, tables shared or deep).
	// Tables reached twice are written twice, within the text's bound, so the copy
	// costs what the text does.
	try
	{
		io::ByteArrayOutputStream text;
		try
		{
			levelDescription().write(&text, 0, false);
		}
		catch (const lua::LuaException& e)
		{
			// The interpreter grows its stack for a deep table: its want of memory there
			// is the game's, not the level's.
			if (e.isOutOfMemory())
				lang::throw_OutOfMemoryException();
			lang::throwError<lua::LuaException>(
				lua::LuaException(lang::Format("Not saving the level: {0}", e.getMessage().format())));
		}
		lang::Ptr<OutsideTableText> data;
		try
		{
			data = new OutsideTableText(reinterpret_cast<const char*>(text.data()), text.size(), "edited level",
				"the level saved", lua::LuaState::CHUNK_SOURCE_ONLY, m_fileLimits);
		}
		catch (const lua::LuaException& e)
		{
			lang::throwError<lua::LuaException>(lua::LuaException(lang::Format(
				"Not saving the level: the game would not read it back: {0}", e.getMessage().format())));
		}
		data->copyTo(state).push();
		return 1;
	}
	catch (const std::bad_alloc&)
	{
		lang::throw_OutOfMemoryException();
	}
}
