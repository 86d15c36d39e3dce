// A save that runs out of memory, wherever it does, leaves the old file as it was, no
// temporary file beside it and no descriptor open. Each allocation of a save is failed in
// turn; the test takes the C++ allocator's place, so it is a program of its own.
#include <io/FileOutputStream.h>
#include <lang/Exception.h>
#include <support/TempFolder.h>
#include <support/allocator/FailingAllocator.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <new>
#include <string>

namespace
{

/** The descriptors the process holds open, this count's own included. */
int openDescriptors()
{
	int count = 0;
	DIR* dir = opendir("/proc/self/fd");
	if (!dir)
		return -1;
	while (readdir(dir))
		++count;
	closedir(dir);
	return count;
}

/**
 * Removes everything in the folder but the file of that name, so that every save of the
 * test starts from the same folder, and makes the same allocations, whatever an earlier
 * one left.
 */
void keepOnly(const std::string& folder, const std::string& name)
{
	DIR* dir = opendir(folder.c_str());
	if (!dir)
		return;
	while (const dirent* entry = readdir(dir))
	{
		const std::string entryName = entry->d_name;
		if (entryName != "." && entryName != ".." && entryName != name)
			unlink((folder + "/" + entryName).c_str());
	}
	closedir(dir);
}

} // namespace

TEST(FileReplacerOutOfMemoryTest, ASaveThatRunsOutOfMemoryLeavesTheOldFileAndNothingElseBehind)
{
	testsupport::TempFolder folder;
	folder.write("settings.lua", "old");
	const std::string target = folder.file("settings.lua");
	// What a save cut off before left: the sweep of the next save makes a name for it.
	const std::string stale = "settings.lua.tmp-abcdef";
	long failAt = 0;
	for (;; ++failAt)
	{
		SCOPED_TRACE("allocation " + std::to_string(failAt));
		folder.write(stale, "cut off");
		const int descriptors = openDescriptors();
		bool failed = false;
		{
			testsupport::FailingAllocation failure(failAt);
			try
			{
				io::FileOutputStream out(target.c_str());
				out.write("new", 3);
				out.close();
			}
			catch (const lang::Exception&)
			{
				failed = true;
			}
			catch (const std::bad_alloc&)
			{
				failed = true;
			}
		}
		EXPECT_EQ(descriptors, openDescriptors());
		if (!failed)
			break;
		EXPECT_EQ("old", folder.read("settings.lua"));
		// The old file, and the stale one where the sweep did not reach it.
		EXPECT_EQ(folder.exists(stale) ? 2 : 1, folder.entryCount());
		keepOnly(folder.path(), "settings.lua");
	}
	EXPECT_EQ("new", folder.read("settings.lua"));
	EXPECT_EQ(1, folder.entryCount());
	EXPECT_GT(failAt, 0);
}
