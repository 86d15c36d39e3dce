// The mark of a level from outside that is being built, and what a start does
// with one that the last run left behind.
#include <LevelBuildMark.h>

#include "OutOfMemory.h"
#include "PrintFailure.h"
#include "ReadWhole.h"
#include "SavedCopyName.h"

#include <PlayerFiles.h>

#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/DocumentsFolder.h>
#include <io/FileNotFoundException.h>
#include <lang/Array.h>
#include <lang/Debug.h>

#include <errno.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>

const char* const LevelBuildMark::FILE_NAME = "level-being-built.mark";

namespace
{

/** The full path of a name in the documents folder; false when the name leads outside it. */
bool resolve(const lang::String& name, lang::String* path)
{
	return io::DocumentsFolder::resolve(io::AppDataInputStream::getRootPath(), name, path);
}

/** Removes the mark, where there is one. Throws only where memory is short. */
void removeMark()
{
	lang::String path;
	// The mark goes in one step: no reader ever sees part of it.
	if (resolve(LevelBuildMark::FILE_NAME, &path) && unlink(path.c_str()) != 0 && errno != ENOENT)
		lang::Debug::printf("Could not remove %s\n", path.c_str());
}

/**
 * Whether the last run left a mark, and in *copyName what it says: empty when it
 * cannot be read, which names no copy.
 */
bool readMark(lang::String* copyName)
{
	try
	{
		io::AppDataInputStream in(LevelBuildMark::FILE_NAME);
		// A copy's name is one entry of the folder, and no file system here has longer
		// names: a longer mark names no copy.
		const lang::Array<unsigned char> text = readWhole(in, NAME_MAX, LevelBuildMark::FILE_NAME);
		*copyName = lang::String(reinterpret_cast<const char*>(text.data()), text.size());
	}
	catch (const io::FileNotFoundException&)
	{
		return false;
	}
	catch (...)
	{
		printFailure(LevelBuildMark::FILE_NAME, std::current_exception());
	}
	return true;
}

/** Whether the documents folder holds something under the name (a link to nothing too). */
bool isThere(const lang::String& name)
{
	lang::String path;
	struct stat st;
	return resolve(name, &path) && lstat(path.c_str(), &st) == 0;
}

} // namespace

LevelBuildMark::LevelBuildMark() :
	m_stepsLeft(0)
{
}

void LevelBuildMark::recover(PlayerFiles& files) noexcept
{
	try
	{
		lang::String copyName;
		if (!readMark(&copyName))
			return;
		if (!isSavedCopyName(copyName))
		{
			lang::Debug::printf("%s names no saved copy of a level\n", FILE_NAME);
		}
		else if (isThere(copyName))
		{
			lang::Debug::printf("%s ended the program while it was being built: it is kept aside\n", copyName.c_str());
			try
			{
				files.keepAside(copyName, KeepAside::ENDED_THE_PROGRAM);
			}
			catch (...)
			{
				printFailure(copyName.c_str(), std::current_exception());
			}
		}
		// The mark goes whatever became of the copy: it has served, and a copy that
		// stayed where it was is marked again when it is next built.
		removeMark();
	}
	catch (...)
	{
		printFailure(FILE_NAME, std::current_exception());
	}
}

void LevelBuildMark::begin(const lang::String& copyName)
{
	try
	{
		// Whole or not at all, as the player's files: a start never finds half a name.
		io::AppDataOutputStream out(FILE_NAME);
		out.write(copyName.c_str(), copyName.length());
		out.close();
		m_stepsLeft = GUARDED_STEPS;
	}
	catch (...)
	{
		const bool outOfMemory = isOutOfMemory();
		if (!outOfMemory)
			printFailure("Could not mark the level being built", std::current_exception());
		// A mark of the level before this one names a level no longer there.
		end();
		// The game's own want of memory ends the frame that builds the level.
		if (outOfMemory)
			throw;
	}
}

void LevelBuildMark::stepped()
{
	if (m_stepsLeft > 1)
	{
		--m_stepsLeft;
	}
	else if (m_stepsLeft == 1)
	{
		// Where memory runs out, the frame ends and the mark stays counted, for end to remove.
		removeMark();
		m_stepsLeft = 0;
	}
}

void LevelBuildMark::end() noexcept
{
	if (m_stepsLeft == 0)
		return;
	try
	{
		removeMark();
	}
	catch (...)
	{
		printFailure(FILE_NAME, std::current_exception());
	}
	m_stepsLeft = 0;
}
