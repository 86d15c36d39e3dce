// Level loading: a level's text from the data folder, from the player's saved copy
// or from the level server on a thread of its own, and the status the scripts poll.
//
// Everything from outside is bounded: the server's answer and the level file by
// their sizes (checked before anything is allocated), every wait on the network by
// a deadline and the host's cancel, and the level text of the player's copy or of
// the server by the budgets of OutsideTableText, reading included, before the scripts can
// see it. Levels shipped in the data folder are the game's own and run as its
// scripts do. The download thread holds m_levelMutex only while it publishes, and
// only the newest load may publish.
#include <GameLua.h>

#include "KeepAside.h"
#include "ReadWhole.h"

#include <LevelDownload.h>
#include <LevelServerAnswer.h>
#include <OutsideTableText.h>
#include <encrypt.h>

#include <framework/App.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <io/PathName.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <net/HttpFileInputStream.h>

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
		const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
			c == '-' || c == '_' || c == '.' || c == '~';
		if (unreserved)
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

// The saved copy's one name, written and read alike: the date with every character
// but letters, digits, '-' and '_' made '_', so it can name no folder and no "..".
lang::String savedCopyName(const lang::String& date)
{
	lang::String name;
	for (int i = 0; i < date.length(); ++i)
	{
		const char c = date.charAt(i);
		const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
			c == '_';
		name.append(kept ? c : '_');
	}
	name += ".lua";
	return name;
}

lang::Array<unsigned char> decryptLevel(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& cipher,
	const lang::String& name)
{
	lang::Array<unsigned char> plain;
	if (!decrypt(key, cipher, plain))
		lang::throwError<lang::Exception>(lang::Exception(lang::Format("Failed to decrypt level {0}", name)));
	return plain;
}

} // namespace

void GameLua::loadLevelFile(lang::String levelPath, lang::String date)
{
	int generation;
	{
		Lock lock(m_levelMutex);
		generation = ++m_levelGeneration;
		m_loadStatus = LOAD_LOADING;
	}
	// A download still running has lost already: it is told to stop.
	for (int i = 0; i < m_downloads.size(); ++i)
		m_downloads[i]->cancel();
	endDownloads(false);

	// Each source's text is checked before it replaces the level stream, so a
	// damaged source never leaves its text behind.
	auto publish = [this](const lang::Array<unsigned char>& plain, bool shipped, OutsideTableText* data, int status) {
		Lock lock(m_levelMutex);
		m_levelStream.reset(plain.data(), plain.size());
		m_levelStreamShipped = shipped;
		m_levelData = data;
		m_loadStatus = status;
	};
	try
	{
		io::FileInputStream in(io::PathName(m_app->path(levelPath + ".lua")).toString());
		const lang::Array<unsigned char> plain = decryptLevel(contentKey, readWhole(in, s_maxLevelSize, in.toString()),
			in.toString());
		// Shipped levels are the game's own: they run once in the game's interpreter,
		// in a table of their own, and may be precompiled.
		lua::LuaTable dummy(m_state);
		m_state->compile(reinterpret_cast<const char*>(plain.data()), plain.size(), "dummy", &dummy,
			lua::LuaState::CHUNK_ANY);
		publish(plain, true, nullptr, LOAD_FROM_DATA);
		return;
	}
	catch (const lang::Exception&)
	{
		lang::Debug::printf("Unable to read level locally, trying online...\n");
	}

	const lang::String copyName = savedCopyName(date);
	bool copyOpened = false;
	try
	{
		io::AppDataInputStream in(copyName);
		copyOpened = true;
		const lang::Array<unsigned char> plain = decryptLevel(contentKey, readWhole(in, s_maxLevelSize, copyName),
			copyName);
		// On the main thread, under the same budgets as a download: a level that
		// passed them once passes them again.
		const lang::Ptr<OutsideTableText> data = new OutsideTableText(
			reinterpret_cast<const char*>(plain.data()), plain.size(), "dummy", copyName, lua::LuaState::CHUNK_SOURCE_ONLY);
		publish(plain, false, data, LOAD_FROM_DOCUMENTS);
		return;
	}
	catch (const lang::Exception&)
	{
		// A copy that fails its check would cost its budget again at every load:
		// it goes aside, and the download brings a new one.
		if (copyOpened)
			keepAside(copyName);
		lang::Debug::printf("Unable to read level locally, trying online...\n");
	}

	try
	{
		lang::String url = getString("levelURLbase");
		url += "date=";
		url += percentEncode(date);
		url += "&version=1.1.1";
		const lua::LuaTable settings = getTable("settings");
		if (settings.isString("uid"))
		{
			const lang::String uid = settings.getString("uid");
			if (uid.length() > 0)
			{
				url += "&uid=";
				url += percentEncode(uid);
			}
		}
		lang::Ptr<LevelDownload> download = new LevelDownload(url, copyName, generation);
		download->start(this);
		m_downloads.add(download);
	}
	catch (const lang::Exception&)
	{
		lang::Debug::printf("Unable to read level online, failing...\n");
		Lock lock(m_levelMutex);
		if (generation == m_levelGeneration)
			m_loadStatus = LOAD_FAILED;
	}
}

void GameLua::loadLevelFileOnline(LevelDownload* download)
{
	const int generation = download->getGeneration();
	const std::atomic<bool>* cancel = download->getCancelFlag();
	try
	{
		lang::Debug::printf("Trying to load level: %s\n", download->getUrl().c_str());
		lang::Array<unsigned char> body;
		{
			net::HttpFileInputStream in(download->getUrl(), "", LevelServerAnswer::MAX_SIZE, s_downloadDeadlineMillis,
				cancel);
			body = readWhole(in, LevelServerAnswer::MAX_SIZE, download->getUrl());
		}
		const lang::String text(reinterpret_cast<const char*>(body.data()), body.size());
		lang::Debug::printf("Got response: %s\n", text.c_str());
		const LevelServerAnswer answer =
			LevelServerAnswer::parse(reinterpret_cast<const char*>(body.data()), body.size());

		lang::String levelUrl;
		{
			Lock lock(m_levelMutex);
			if (generation != m_levelGeneration)
				return;
			m_levelStream.reset(nullptr, 0);
			m_levelData = nullptr;
			m_loadStatus = LOAD_LOADING;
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
			if (m_loadError != 0)
				lang::throwError<lang::Exception>(lang::Exception(lang::Format("Loading level failed")));
			levelUrl = m_levelUrl;
		}

		lang::Array<unsigned char> cipher;
		{
			net::HttpFileInputStream in(levelUrl, "", s_maxLevelSize, s_downloadDeadlineMillis, cancel);
			cipher = readWhole(in, s_maxLevelSize, levelUrl);
		}
		const lang::Array<unsigned char> plain = decryptLevel(contentKey, cipher, levelUrl);
		// Downloaded text is never run precompiled, and it proves itself harmless
		// before the scripts see it. The check ends soon after the download is cancelled.
		OutsideTableText::Limits limits;
		limits.cancel = cancel;
		const lang::Ptr<OutsideTableText> data = new OutsideTableText(
			reinterpret_cast<const char*>(plain.data()), plain.size(), "dummy", levelUrl, lua::LuaState::CHUNK_SOURCE_ONLY, limits);
		{
			Lock lock(m_levelMutex);
			if (generation != m_levelGeneration)
				return;
			m_levelStream.reset(plain.data(), plain.size());
			m_levelStreamShipped = false;
			m_levelData = data;
		}

		try
		{
			io::AppDataOutputStream out(download->getFileName());
			out.write(cipher.data(), cipher.size());
			out.close();
		}
		catch (const io::IOException&)
		{
			lang::Debug::printf("Saving level locally failed\n");
		}

		Lock lock(m_levelMutex);
		if (generation == m_levelGeneration)
			m_loadStatus = LOAD_FROM_SERVER;
	}
	catch (const lang::Exception& e)
	{
		// The answer's values stay, so the scripts can show the server's error.
		lang::Debug::printf("Loading level online failed: %s\n", e.getMessage().format().c_str());
		Lock lock(m_levelMutex);
		if (generation == m_levelGeneration)
			m_loadStatus = LOAD_FAILED;
	}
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
	}
	result.push();
	return 1;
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
