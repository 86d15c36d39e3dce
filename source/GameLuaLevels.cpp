// Level loading: a level's text from the data folder, and on a thread of its own
// from the player's saved copy or the level server, and the status the scripts poll.
//
// Everything from outside is bounded: the server's answer and the level file by
// their sizes (checked before anything is allocated), every wait on the network by
// a deadline and the host's cancel, and the level text of the player's copy or of
// the server by the budgets of OutsideTableText, reading included, before the scripts can
// see it. Levels shipped in the data folder are the game's own and run as its
// scripts do. Everything else runs on the load's thread, the saved copy's check
// too (it may take a good part of a second), so no frame waits for it. That thread
// holds m_levelMutex only while it publishes, and only the newest load may publish.
#include <GameLua.h>

#include "KeepAside.h"
#include "LevelLoadFailure.h"
#include "OutOfMemory.h"
#include "PrintFailure.h"
#include "ReadWhole.h"
#include "SavedCopyName.h"
#include "ScriptRefusal.h"

#include <LevelDownload.h>
#include <LevelServerAnswer.h>
#include <OutsideTableText.h>
#include <encrypt.h>

#include <framework/App.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/DataCorruptedException.h>
#include <io/DocumentsFolder.h>
#include <io/FileInputStream.h>
#include <io/FileNotFoundException.h>
#include <io/IOException.h>
#include <io/PathName.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lua/LuaException.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <net/HttpFileInputStream.h>

#include <errno.h>
#include <unistd.h>

#include <exception>
#include <mutex>

namespace
{

// An encrypted level is a few kilobytes; this leaves room for large ones.
const int s_maxLevelSize = 4 * 1024 * 1024;
// Bounds each of the two requests, connection included.
const int s_downloadDeadlineMillis = 30 * 1000;

typedef std::lock_guard<lang::Mutex> Lock;

// Query values are percent-encoded but for the characters RFC 3986 leaves free.
lang::String percentEncode(const lang::String& text)
{
	static const char s_hex[] = "0123456789ABCDEF";
	lang::String out;
	for (int i = 0; i < text.length(); ++i)
	{
		const unsigned char c = static_cast<unsigned char>(text.charAt(i));
		if (isPlainCharacter(static_cast<char>(c), "-_.~"))
		{
			out.append(static_cast<char>(c));
		}
		else
		{
			out.append('%');
			out.append(s_hex[c >> 4]);
			out.append(s_hex[c & 15]);
		}
	}
	return out;
}

// The level query: the level server's base, the date and the player's uid.
// Reading "settings" throws when it is not a table, and an empty base, which
// names no server, throws too.
lang::String levelQueryUrl(const lua::LuaTable& host, const lang::String& date)
{
	// The date follows the base as it is, and the whole is read as any address:
	// from its first '#' on it is the fragment, which no request names, the date
	// included. Cutting the base's fragment first would put the date on its path.
	lang::String url = host.getString("levelURLbase");
	if (url.empty())
		lang::throwError<lang::Exception>(lang::Format("\"levelURLbase\" names no level server"));
	url += "date=";
	url += percentEncode(date);
	url += "&version=1.1.1";
	const lua::LuaTable settings = host.getTable("settings");
	if (settings.isString("uid"))
	{
		const lang::String uid = settings.getString("uid");
		if (uid.length() > 0)
		{
			url += "&uid=";
			url += percentEncode(uid);
		}
	}
	return url;
}

// Only whether the copy opens: reading and checking it is the load thread's.
bool isSavedCopyThere(const lang::String& copyName)
{
	try
	{
		io::AppDataInputStream in(copyName);
		return true;
	}
	catch (const io::FileNotFoundException&)
	{
		return false;
	}
	catch (const lang::Exception& e)
	{
		if (isOutOfMemory())
			throw;
		// A copy that is there but cannot be read is no missing copy: it stays, and the
		// author is told why the server is asked instead.
		lang::Debug::printf("The saved copy %s cannot be read: %s\n", copyName.c_str(),
			e.getMessage().format().c_str());
		return false;
	}
}

lang::Array<unsigned char> decryptLevel(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& cipher,
	const lang::String& name)
{
	lang::Array<unsigned char> plain;
	if (!decrypt(key, cipher, plain))
		lang::throwError<io::DataCorruptedException>(lang::Format("Failed to decrypt level {0}", name));
	return plain;
}

// Inside a handler: whether the copy's bytes are to blame for what it caught
// (the check refused them, or they are no level the game could have saved).
bool isFaultOfTheCopy()
{
	try
	{
		throw;
	}
	catch (const lua::LuaException&)
	{
		return true;
	}
	catch (const io::DataCorruptedException&)
	{
		return true;
	}
	catch (...)
	{
		return false;
	}
}

// Level text from outside proves itself harmless before the scripts see it; its
// check ends soon after the load is cancelled. source (the level's address or
// file) names it in the check's messages, and is the chunk's name in the
// interpreter's, which then say "<source>:3:" of a syntax error on line 3.
lang::Ptr<OutsideTableText> checkLevel(const lang::Array<unsigned char>& plain, const lang::String& source,
	OutsideTableText::Limits limits, const std::atomic<bool>* cancel)
{
	limits.cancel = cancel;
	return new OutsideTableText(reinterpret_cast<const char*>(plain.data()), plain.size(), "@" + source, source,
		lua::LuaState::CHUNK_SOURCE_ONLY, limits);
}

// One request whose whole body is taken, when it is no larger than maxSize.
lang::Array<unsigned char> fetch(const lang::String& url, int maxSize, const std::atomic<bool>* cancel,
	net::SocketClock& clock)
{
	net::HttpFileInputStream in(url, "", maxSize, s_downloadDeadlineMillis, cancel, net::InetSocket::ResolveFunc(),
		clock);
	return readWhole(in, maxSize, url);
}

// The level as received, still encrypted, so the next load of the day needs no network.
void saveLevelCopy(const lang::String& fileName, const lang::Array<unsigned char>& cipher)
{
	try
	{
		io::AppDataOutputStream out(fileName);
		out.write(cipher.data(), cipher.size());
		out.close();
	}
	catch (const io::IOException&)
	{
		lang::Debug::printf("Saving level locally failed\n");
	}
}

// The copy goes in one step; one already gone is no failure.
void removeLevelCopy(const lang::String& copyName)
{
	lang::String path;
	if (!io::DocumentsFolder::resolve(io::AppDataInputStream::getRootPath(), copyName, &path))
		return;
	if (unlink(path.c_str()) != 0 && errno != ENOENT)
		lang::Debug::printf("Could not remove %s\n", path.c_str());
}

} // namespace

void GameLua::loadLevelFile(lang::String levelPath, lang::String date)
{
	const int generation = beginLevelLoad();
	if (loadShippedLevel(levelPath))
		return;
	lang::Debug::printf("Unable to read level locally, trying online...\n");
	startLevelThread(date, generation);
}

int GameLua::beginLevelLoad()
{
	int generation;
	{
		Lock lock(m_levelMutex);
		generation = ++m_levelGeneration;
		m_loadStatus = LOAD_LOADING;
		m_loadReason = lang::String();
		m_loadDetail = lang::String();
	}
	dropUnsteppedCopy();
	// A load still running has lost already: it is told to stop.
	for (int i = 0; i < m_downloads.size(); ++i)
		m_downloads[i]->cancel();
	endDownloads(false);
	return generation;
}

bool GameLua::loadShippedLevel(const lang::String& levelPath)
{
	LevelLoadFailure::Step step = LevelLoadFailure::FILE;
	try
	{
		io::FileInputStream in(io::PathName(m_app->path(levelPath + ".lua")).toString());
		const lang::Array<unsigned char> cipher = readWhole(in, s_maxLevelSize, in.toString());
		step = LevelLoadFailure::DECRYPT;
		const lang::Array<unsigned char> plain = decryptLevel(contentKey, cipher, in.toString());
		step = LevelLoadFailure::CHECK;
		// Shipped levels are the game's own: they run once in the game's interpreter,
		// in a table of their own, and may be precompiled. Only their text goes
		// through the level stream, and only once it ran, so a damaged one leaves
		// nothing behind.
		lua::LuaTable dummy(m_state);
		m_state->compile(reinterpret_cast<const char*>(plain.data()), plain.size(), "dummy", &dummy,
			lua::LuaState::CHUNK_ANY);
		Lock lock(m_levelMutex);
		m_levelStream.reset(plain.data(), plain.size());
		m_levelStreamShipped = true;
		m_levelData = nullptr;
		m_loadStatus = LOAD_FROM_DATA;
		return true;
	}
	catch (const io::FileNotFoundException&)
	{
		// Not a level of the data folder: the saved copy and the server are next.
		return false;
	}
	catch (const lang::Exception&)
	{
		// The game's interpreter out of memory says nothing of the level, and the frame
		// that asked for it ends: no other source is tried.
		if (isOutOfMemory())
			throw;
		const LevelLoadFailure failure = LevelLoadFailure::describe(step, levelPath, s_maxLevelSize,
			std::current_exception());
		lang::Debug::printf("The level %s of the data folder did not load: %s\n", levelPath.c_str(),
			failure.detail.c_str());
		return false;
	}
}

void GameLua::startLevelThread(const lang::String& date, int generation)
{
	const lang::String copyName = savedCopyName(date);
	const bool hasCopy = isSavedCopyThere(copyName);
	if (!hasCopy)
		lang::Debug::printf("Unable to read level locally, trying online...\n");
	try
	{
		// The scripts' values are read here, on the main thread. A query that
		// cannot be made fails the load only once the saved copy failed too.
		lang::String url;
		try
		{
			url = levelQueryUrl(*this, date);
		}
		catch (const lang::Exception&)
		{
			if (!hasCopy || isOutOfMemory())
				throw;
		}
		lang::Ptr<LevelDownload> load = new LevelDownload(url, copyName, generation, hasCopy);
		load->start(this);
		m_downloads.add(load);
	}
	catch (const lang::Exception&)
	{
		if (isOutOfMemory())
			throw;
		lang::Debug::printf("Unable to read level online, failing...\n");
		setLoadFailure(generation, LevelLoadFailure::describe(LevelLoadFailure::NO_QUERY, lang::String(), 0,
			std::current_exception()));
	}
}

void GameLua::loadLevelFileOnline(LevelDownload* load)
{
	try
	{
		if (load->hasSavedCopy())
		{
			if (loadSavedCopy(*load))
				return;
			lang::Debug::printf("Unable to read level locally, trying online...\n");
		}
		if (load->getUrl().length() == 0)
		{
			lang::Debug::printf("Unable to read level online, failing...\n");
			LevelLoadFailure failure;
			failure.reason = "No level server named";
			failure.detail = "No level query could be made, and the saved copy " + load->getFileName() + " did not load";
			setLoadFailure(load->getGeneration(), failure);
			return;
		}
		downloadLevel(*load);
	}
	catch (...)
	{
		// The steps end the load themselves on the failures they expect. Anything
		// else (the machine out of memory, in the check or elsewhere; a call that
		// throws what the game never throws) ends it here, with its reason and
		// nothing kept aside, or the scripts would poll status 0 for good.
		printFailure("Loading level failed", std::current_exception());
		try
		{
			setLoadFailure(load->getGeneration(), LevelLoadFailure::describe(LevelLoadFailure::CHECK, lang::String(),
				s_maxLevelSize, std::current_exception()));
		}
		catch (...)
		{
			// No words for it could be made: the load ends all the same.
			setLoadStatus(load->getGeneration(), LOAD_FAILED);
		}
	}
}

bool GameLua::loadSavedCopy(const LevelDownload& load)
{
	const lang::String& copyName = load.getFileName();
	bool opened = false;
	LevelLoadFailure::Step step = LevelLoadFailure::FILE;
	try
	{
		io::AppDataInputStream in(copyName);
		opened = true;
		const lang::Array<unsigned char> cipher = readWhole(in, s_maxLevelSize, copyName);
		step = LevelLoadFailure::DECRYPT;
		const lang::Array<unsigned char> plain = decryptLevel(contentKey, cipher, copyName);
		step = LevelLoadFailure::CHECK;
		// Under the same budgets as a download: a level that passed them once passes them again.
		publishLevel(load.getGeneration(), checkLevel(plain, copyName, m_levelLimits, load.getCancelFlag()), copyName,
			LOAD_FROM_DOCUMENTS);
		return true;
	}
	catch (const lang::Exception&)
	{
		// A check cut short says nothing about the copy, and the load is over.
		if (load.isCancelled())
			return true;
		lang::Debug::printf("The saved copy %s did not load: %s\n", copyName.c_str(),
			LevelLoadFailure::describe(step, copyName, s_maxLevelSize, std::current_exception()).detail.c_str());
		// A copy whose bytes are at fault (it does not decrypt, it is too large,
		// its check refuses it) would cost its budget again at every load: it
		// goes aside. One that could not be read or checked (a read error, no
		// interpreter for the check) says nothing of itself and stays. Either
		// way the download brings a new one.
		if (opened && isFaultOfTheCopy())
			m_playerFiles.keepAside(copyName, KeepAside::UNREADABLE);
		return false;
	}
}

void GameLua::downloadLevel(const LevelDownload& load)
{
	const int generation = load.getGeneration();
	const std::atomic<bool>* cancel = load.getCancelFlag();
	const auto fail = [this, generation](const LevelLoadFailure& failure) {
		lang::Debug::printf("Loading level online failed: %s\n", failure.detail.c_str());
		setLoadFailure(generation, failure);
	};
	// What the load is at, for the words of its failure.
	LevelLoadFailure::Step step = LevelLoadFailure::QUERY;
	lang::String address = load.getUrl();
	int maxSize = LevelServerAnswer::MAX_SIZE;
	try
	{
		lang::Debug::printf("Trying to load level: %s\n", load.getUrl().c_str());
		const lang::Array<unsigned char> body = fetch(load.getUrl(), LevelServerAnswer::MAX_SIZE, cancel, m_downloadClock);
		const lang::String text(reinterpret_cast<const char*>(body.data()), body.size());
		// The answer is the server's: a line break in it would cut the debug line.
		lang::Debug::printf("Got response: %s\n", textInLine(text).c_str());
		step = LevelLoadFailure::ANSWER;
		const LevelServerAnswer answer = LevelServerAnswer::parse(reinterpret_cast<const char*>(body.data()), body.size());
		// The answer's values stay even when it fails the load, so the scripts can show the server's error.
		if (!publishServerAnswer(generation, answer))
			return;
		if (answer.error != 0)
		{
			// The server's own words are the reason it refused.
			fail(LevelLoadFailure::refused(answer.error, answer.hasErrorMessage ? answer.errorMessage : lang::String(),
				address));
			return;
		}
		// Only this answer's "url" names today's level: the one an earlier answer left for
		// the scripts was another day's.
		if (answer.url.empty())
		{
			fail(LevelLoadFailure::namesNoLevel(address));
			return;
		}

		step = LevelLoadFailure::LEVEL;
		address = answer.url;
		maxSize = s_maxLevelSize;
		const lang::Array<unsigned char> cipher = fetch(answer.url, s_maxLevelSize, cancel, m_downloadClock);
		step = LevelLoadFailure::DECRYPT;
		const lang::Array<unsigned char> plain = decryptLevel(contentKey, cipher, answer.url);
		// Downloaded text is never run precompiled.
		step = LevelLoadFailure::CHECK;
		const lang::Ptr<OutsideTableText> data = checkLevel(plain, answer.url, m_levelLimits, cancel);
		if (!publishLevel(generation, data, load.getFileName(), LOAD_LOADING))
			return;
		saveLevelCopy(load.getFileName(), cipher);
		setLoadStatus(generation, LOAD_FROM_SERVER);
	}
	catch (const lang::Exception&)
	{
		fail(LevelLoadFailure::describe(step, address, maxSize, std::current_exception()));
	}
}

bool GameLua::publishServerAnswer(int generation, const LevelServerAnswer& answer)
{
	// One lock for the whole answer, so that getLoadStatus never sees half of it.
	Lock lock(m_levelMutex);
	// The level the last load left goes as the answer arrives.
	if (!publishLevel(generation, nullptr, lang::String(), LOAD_LOADING))
		return false;
	m_loadError = 0;
	m_timeToNext = -1;
	if (answer.hasUrl)
		m_levelUrl = answer.url;
	if (answer.hasToday)
		m_levelToday = answer.today;
	if (answer.hasSecondsToNext)
		m_timeToNext = answer.secondsToNext;
	if (answer.hasError)
		m_loadError = answer.error;
	if (answer.hasErrorMessage)
		m_levelErrorMsg = answer.errorMessage;
	if (answer.hasUid)
		m_levelUid = answer.uid;
	return true;
}

bool GameLua::publishLevel(int generation, OutsideTableText* data, const lang::String& copyName, int status)
{
	Lock lock(m_levelMutex);
	if (generation != m_levelGeneration)
		return false;
	// loadLevel reads only a shipped level's text: this one comes as what its check made.
	m_levelStream.reset(nullptr, 0);
	m_levelStreamShipped = false;
	m_levelData = data;
	m_levelCopyName = copyName;
	m_loadStatus = status;
	return true;
}

void GameLua::setLoadStatus(int generation, int status)
{
	Lock lock(m_levelMutex);
	if (generation == m_levelGeneration)
		m_loadStatus = status;
}

void GameLua::setLoadFailure(int generation, const LevelLoadFailure& failure)
{
	Lock lock(m_levelMutex);
	if (generation != m_levelGeneration)
		return;
	m_loadStatus = LOAD_FAILED;
	m_loadReason = failure.reason;
	m_loadDetail = failure.detail;
}

void GameLua::dropUnsteppedCopy()
{
	if (m_unsteppedCopy.empty())
		return;
	const lang::String copyName = m_unsteppedCopy;
	m_unsteppedCopy = lang::String();
	lang::Debug::printf("The level of %s was replaced before the world stepped with it, so it did not build: "
		"the copy is removed, and the next load of its day asks the server again\n", copyName.c_str());
	removeLevelCopy(copyName);
}

int GameLua::getLoadStatus(lua::LuaState* state)
{
	lua::LuaTable result(state);
	{
		Lock lock(m_levelMutex);
		result.setNumber("status", static_cast<float>(m_loadStatus));
		result.setString("url", m_levelUrl);
		result.setString("today", m_levelToday);
		result.setNumber("timeToNext", static_cast<float>(m_timeToNext));
		result.setNumber("error", static_cast<float>(m_loadError));
		result.setString("errorMsg", m_levelErrorMsg);
		result.setString("uid", m_levelUid);
		result.setString("reason", m_loadReason);
		result.setString("detail", m_loadDetail);
	}
	result.push();
	return 1;
}

void GameLua::joinLoads(bool replaced)
{
	int newest;
	{
		Lock lock(m_levelMutex);
		newest = m_levelGeneration;
	}
	for (int i = 0; i < m_downloads.size();)
	{
		if ((m_downloads[i]->getGeneration() != newest) == replaced)
		{
			m_downloads[i]->join();
			m_downloads.remove(i);
		}
		else
		{
			++i;
		}
	}
}

void GameLua::endDownloads(bool all)
{
	if (all)
	{
		Lock lock(m_levelMutex);
		// Nothing a download still has in hand may be published any more.
		++m_levelGeneration;
	}
	for (int i = 0; i < m_downloads.size();)
	{
		if (all || m_downloads[i]->isFinished())
		{
			m_downloads[i]->cancel();
			m_downloads[i]->join();
			m_downloads.remove(i);
		}
		else
		{
			++i;
		}
	}
}
