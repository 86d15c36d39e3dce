// Encrypted files: the data scripts and the game logic of the read-only data folder
// (content key, source or precompiled), and the player's tables in the documents
// folder (save key, source only, saved atomically and never in plain text).
#include <GameLua.h>

#include "GameFlurry.h"
#include "OutOfMemory.h"
#include "ReadWhole.h"

#include <OutsideTableText.h>
#include <encrypt.h>
#include <framework/App.h>
#include <io/AppDataOutputStream.h>
#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <io/DataCorruptedException.h>
#include <io/FileInputStream.h>
#include <io/FileOutputStream.h>
#include <io/IOException.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/HashTable.h>
#include <lang/OutOfMemoryException.h>
#include <lua/LuaException.h>
#include <lua/LuaState.h>

#include <stdio.h>

#include <new>

namespace
{

typedef lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> > EventParameters;

// No script or table file comes near this; a larger one is refused before it is read.
// The player's tables are written as at most 4 MB of text, so all the game saves
// is read back.
const int s_maxFileSize = 64 << 20;

/**
 * The file's plain text. What is at fault in the bytes themselves (another key, a
 * damaged file, more than any file the game reads) is io::DataCorruptedException;
 * a failure to read them is io::IOException.
 */
lang::Array<unsigned char> decryptOrThrow(const lang::Array<unsigned char>& key, io::InputStream& in)
{
	lang::Array<unsigned char> plain;
	if (!decrypt(key, readWhole(in, s_maxFileSize, in.toString()), plain))
		lang::throwError<io::DataCorruptedException>(lang::Format("Failed to decrypt {0}", in.toString()));
	return plain;
}

/**
 * A player's table file read as the start reads it; the save checks its text
 * with the same steps under the same budgets, so that a file the game saved is
 * never refused at the next start.
 */
lang::Ptr<OutsideTableText> readPlayerTables(const char* text, int size, const lang::String& fileName,
	const OutsideTableText::Limits& limits)
{
	// The documents folder is outside input, read as a level from outside is:
	// source only, data only, under budgets, in an interpreter of its own.
	return new OutsideTableText(text, size, fileName, fileName, lua::LuaState::CHUNK_SOURCE_ONLY, limits);
}

void logLoadFailed(const lang::String& fileName, const lang::Exception& e)
{
	EventParameters parameters;
	parameters["Filename"] = fileName;
	parameters["Reason"] = e.getMessage().format();
	GameFlurry::logEvent("Load failed", parameters);
}

} // namespace

void GameLua::loadLuaFile(const lang::String& fileName, const lang::String& tableName)
{
	try
	{
		io::FileInputStream in(m_app->path(fileName));
		const lang::Array<unsigned char> plain = decryptOrThrow(contentKey, in);
		// Shipped data may be precompiled; the chunk is named after the file for error messages.
		if (tableName.length() > 0)
		{
			lua::LuaTable table(m_state);
			m_state->compile(reinterpret_cast<const char*>(plain.data()), plain.size(), fileName, &table,
				lua::LuaState::CHUNK_ANY);
			setTable(tableName, table);
		}
		else
		{
			m_state->compile(reinterpret_cast<const char*>(plain.data()), plain.size(), fileName, this,
				lua::LuaState::CHUNK_ANY);
		}
	}
	// Memory that runs out is the game's, not the file's: it goes to the caller, and ends
	// a frame that loads a level or a theme as any other shortage in a frame does.
	catch (const lua::LuaException& e)
	{
		if (isOutOfMemory())
			throw;
		logLoadFailed(fileName, e);
		lang::Debug::printf("Unable to compile lua file %s\n", fileName.c_str());
	}
	catch (const lang::Exception& e)
	{
		if (isOutOfMemory())
			throw;
		lang::Debug::printf("Unable to load lua file %s\n", fileName.c_str());
		e.showExceptionDialog();
	}
}

void GameLua::compile(const lang::String& path)
{
	try
	{
		io::FileInputStream in(path);
		const lang::Array<unsigned char> plain = decryptOrThrow(contentKey, in);
		m_state->compile(reinterpret_cast<const char*>(plain.data()), plain.size(), in.toString(), this,
			lua::LuaState::CHUNK_ANY);
		call("updateValues");
		m_gameLogicLoaded = true;
		m_gameLogicError = lang::String();
	}
	catch (const lang::Exception& e)
	{
		e.showExceptionDialog();
		m_gameLogicError = e.getMessage().format();
		EventParameters parameters;
		parameters["Reason"] = m_gameLogicError;
		GameFlurry::logEvent("Loading gamelogic failed", parameters);
	}
}

void GameLua::checkContentKey(const lang::String& path) const
{
	lang::Ptr<io::FileInputStream> in;
	try
	{
		in = new io::FileInputStream(path);
	}
	catch (const io::IOException&)
	{
		return;
	}
	lang::Array<unsigned char> plain;
	if (!decrypt(contentKey, readWhole(*in, s_maxFileSize, in->toString()), plain))
		lang::throwError<io::DataCorruptedException>(
			lang::Format("The game's data does not decrypt with the content key: {0}", in->toString()));
}

lua::LuaTable GameLua::loadPersistentFile(const lang::String& fileName)
{
	lua::LuaTable table(m_state);
	m_playerFiles.read(fileName, [&](io::InputStream& in) {
		// Another key or a damaged file fails here, and is kept aside.
		const lang::Array<unsigned char> plain = decryptOrThrow(saveKey, in);
		lang::Ptr<OutsideTableText> data;
		try
		{
			data = readPlayerTables(reinterpret_cast<const char*>(plain.data()), plain.size(), fileName,
				m_fileLimits);
		}
		catch (const lua::LuaException& e)
		{
			// What the check refuses is the file's own fault: it is kept aside.
			logLoadFailed(fileName, e);
			lang::throwError<io::DataCorruptedException>(io::DataCorruptedException(e.getMessage()));
		}
		// A copy that fails here (the game's interpreter out of memory) says
		// nothing of the file: it goes on as it is, and the file stays for the
		// next start.
		table = data->copyTo(m_state);
		return true;
	});
	return table;
}

void GameLua::saveLuaFile(lang::String fileName, lang::String tableName, bool toUserFolder)
{
	// Memory that runs out while the text is made, checked or encrypted is the game's
	// own failure, which the shut-down answers by giving memory back.
	try
	{
		if (!isTable(tableName))
			return;
		lua::LuaTable table = getTable(tableName);
		io::ByteArrayOutputStream text;
		try
		{
			table.write(&text, 0, false);
		}
		catch (const lua::LuaException& e)
		{
			// The interpreter grows its stack for a deep table: its want of memory there
			// is the game's, not the table's.
			if (e.isOutOfMemory())
				lang::throw_OutOfMemoryException();
			lang::throwError<lua::LuaException>(
				lua::LuaException(lang::Format("Not saving {0}: {1}", fileName, e.getMessage().format())));
		}

		if (toUserFolder)
		{
			// A file that could not be read or moved away is all that is left of it.
			if (!m_playerFiles.mayReplace(fileName))
				lang::throwError<io::IOException>(lang::Format(
					"Not saving {0}: the file there could neither be read nor kept aside, and saving would destroy it",
					fileName));
			// What the next start would refuse is not saved: the old file stays, and
			// the script hears why.
			try
			{
				readPlayerTables(reinterpret_cast<const char*>(text.data()), text.size(), fileName, m_fileLimits);
			}
			catch (const lua::LuaException& e)
			{
				lang::throwError<lua::LuaException>(lua::LuaException(lang::Format(
					"Not saving {0}: the game would not read it back: {1}", fileName, e.getMessage().format())));
			}
			lang::Array<unsigned char> cipher;
			// The player's tables never reach the disk as plain text: a failed
			// encryption fails the save and the old file stays.
			if (!encrypt(saveKey, text.toByteArray(), cipher))
				lang::throwError<io::IOException>(lang::Format("Failed to encrypt {0}", fileName));
			io::AppDataOutputStream out(fileName);
			out.write(cipher.data(), cipher.size());
			out.close();
		}
		else
		{
			io::FileOutputStream out(m_app->path(fileName));
			out.write(text.data(), text.size());
			out.close();
		}
	}
	catch (const std::bad_alloc&)
	{
		lang::throw_OutOfMemoryException();
	}
}

bool GameLua::checkForLuaFile(lang::String fileName)
{
	try
	{
		io::FileInputStream in(m_app->path(fileName));
		return true;
	}
	catch (const lang::Exception&)
	{
		return false;
	}
}

void GameLua::createDirectory(lang::String)
{
}

bool GameLua::checkDirectory(lang::String)
{
	return false;
}
