// The player's files in the documents folder are outside input: what the host
// saves stays bounded, a damaged file is never saved over, and nothing in a
// file's place makes the game wait.
#include "support/GameFixture.h"

#include <KeepAside.h>

#include <support/Fifo.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

int failWithPermission(const char*, const char*)
{
	errno = EPERM;
	return -1;
}

int failAsUnsupported(const char*, const char*)
{
	errno = EINVAL;
	return -1;
}

const KeepAside::Calls s_nothingMoves = {&failWithPermission, &failWithPermission, &failWithPermission};

class PlayerFilesTest : public gametest::HostFixture
{
protected:

	/** The names in the documents folder that begin with prefix. */
	std::vector<std::string> namesStartingWith(const std::string& prefix) const
	{
		std::vector<std::string> names;
		if (DIR* dir = opendir(folder.file("docs").c_str()))
		{
			while (const dirent* entry = readdir(dir))
			{
				if (std::string(entry->d_name).compare(0, prefix.size(), prefix) == 0)
					names.push_back(entry->d_name);
			}
			closedir(dir);
		}
		return names;
	}

	/** How many of the names beginning with prefix hold exactly these bytes. */
	int copiesOf(const std::string& prefix, const std::string& bytes) const
	{
		int count = 0;
		for (const std::string& name : namesStartingWith(prefix))
			count += folder.read("docs/" + name) == bytes;
		return count;
	}
};

const std::string s_damaged = "seventeen bytes!!";

// One byte more than the host reads of a player's file.
const off_t s_overReadBound = (64 << 20) + 1;

/** A file of size bytes that takes no room on the disk. */
bool makeSparseFile(const std::string& path, off_t size)
{
	const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0)
		return false;
	const bool made = ftruncate(fd, size) == 0;
	return close(fd) == 0 && made;
}

} // namespace

TEST_F(PlayerFilesTest, TablesReachedManyTimesAreNotSavedAndTheOldFilesStay)
{
	// Eighteen small tables, each holding the one below twice: tens of megabytes of text.
	const std::string shared = "local t = {} for i = 1, 18 do t = {t, t} end\n";
	folder.write("docs/keep.lua", "old level");
	writeDocument("highscores.lua", "level1 = 7\n");
	writeDocument("settings.lua", "volume = 0.25\n");
	makeHost();

	EXPECT_NE("", runFailure(shared + "objects.themeSprites = t saveLevel('keep')"));
	// Compared without printing: a file written over would be megabytes long.
	EXPECT_TRUE(folder.read("docs/keep.lua") == "old level");
	EXPECT_NE("", runFailure(shared + "highscores.shared = t saveLuaFile('highscores.lua', 'highscores', true)"));
	EXPECT_TRUE(readDocument("highscores.lua") == "level1 = 7\n");

	// The settings saved as the host goes.
	run(shared + "settings.shared = t");
	destroyHost();
	EXPECT_TRUE(readDocument("settings.lua") == "volume = 0.25\n");
}

TEST_F(PlayerFilesTest, ADamagedFileIsKeptAsideWhateverNamesAreTakenAndWithoutHardLinks)
{
	const KeepAside::Calls noHardLinks = {&failWithPermission, KeepAside::SYSTEM_CALLS.renameNoReplace,
		KeepAside::SYSTEM_CALLS.rename};
	const struct
	{
		const char* what;
		int taken;
		KeepAside::Calls calls;
	} cases[] = {
		{"all numbered names taken", 99, KeepAside::SYSTEM_CALLS},
		{"no hard links", 0, noHardLinks},
		{"no hard links, some names taken", 3, noHardLinks},
		{"no hard links nor renames that refuse to replace", 1,
			{&failWithPermission, &failAsUnsupported, KeepAside::SYSTEM_CALLS.rename}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		for (const std::string& name : namesStartingWith("settings.lua"))
			std::remove(folder.file("docs/" + name).c_str());
		for (int i = 1; i <= c.taken; ++i)
			folder.write("docs/settings.lua.damaged" + (i > 1 ? "-" + std::to_string(i) : std::string()), "kept before");
		folder.write("docs/settings.lua", s_damaged);

		makeHost(KeepAside(c.calls));
		EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
		run("settings.volume = 0.75");
		destroyHost();

		EXPECT_EQ("volume = 0.75\n", readDocument("settings.lua"));
		EXPECT_EQ(1, copiesOf("settings.lua.damaged", s_damaged));
		EXPECT_EQ(c.taken, copiesOf("settings.lua.damaged", "kept before"));
	}
}

TEST_F(PlayerFilesTest, ADamagedFileThatCannotBeKeptAsideIsNeverSavedOver)
{
	folder.write("docs/settings.lua", s_damaged);
	writeDocument("highscores.lua", "level1 = 7\n");
	makeHost(KeepAside(s_nothingMoves));

	EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
	const std::string message = runFailure("settings.volume = 0.75 saveLuaFile('settings.lua', 'settings', true)");
	EXPECT_NE(std::string::npos, message.find("could not be kept aside")) << message;
	EXPECT_EQ(s_damaged, folder.read("docs/settings.lua"));
	// Other files save as always; the settings are not saved as the host goes either.
	run("highscores.level1 = 8 saveLuaFile('highscores.lua', 'highscores', true)");
	EXPECT_EQ("level1 = 8\n", readDocument("highscores.lua"));
	destroyHost();
	EXPECT_EQ(s_damaged, folder.read("docs/settings.lua"));
}

TEST_F(PlayerFilesTest, AFileThatIsThereButCannotBeReadIsKeptAsideNotTakenForMissing)
{
	const std::string settings = folder.file("docs/settings.lua");
	const struct
	{
		const char* what;
		std::function<bool()> make;
		/** The kept file's type bits (lstat), or 0 for no file kept at all. */
		mode_t kept;
	} cases[] = {
		{"no file", [] { return true; }, 0},
		{"a folder", [&] { return folder.write("docs/settings.lua/inside", "x") != ""; }, S_IFDIR},
		{"larger than any save", [&] { return makeSparseFile(settings, s_overReadBound); }, S_IFREG},
		{"a link to itself", [&] { return symlink("settings.lua", settings.c_str()) == 0; }, S_IFLNK},
		// Root opens a file of mode 000 all the same.
		{"no permission", [&] { return geteuid() != 0 && folder.write("docs/settings.lua", "x") != "" &&
			chmod(settings.c_str(), 0) == 0; }, S_IFREG},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		if (!c.make())
			continue;
		makeHost();
		EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
		run("settings.volume = 0.75");
		destroyHost();

		EXPECT_EQ("volume = 0.75\n", readDocument("settings.lua"));
		struct stat st;
		const bool kept = lstat(folder.file("docs/settings.lua.damaged").c_str(), &st) == 0;
		EXPECT_EQ(c.kept != 0, kept);
		if (kept)
			EXPECT_EQ(c.kept, st.st_mode & S_IFMT);
		for (const std::string& name : namesStartingWith("settings.lua"))
			std::filesystem::remove_all(folder.file("docs/" + name));
	}
}

TEST_F(PlayerFilesTest, AFileTooLargeToReadThatCannotBeKeptAsideIsNeverSavedOver)
{
	const std::string settings = folder.file("docs/settings.lua");
	ASSERT_TRUE(makeSparseFile(settings, s_overReadBound));
	makeHost(KeepAside(s_nothingMoves));

	EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
	const std::string message = runFailure("settings.volume = 0.75 saveLuaFile('settings.lua', 'settings', true)");
	EXPECT_NE(std::string::npos, message.find("could not be kept aside")) << message;
	destroyHost();
	struct stat st;
	ASSERT_EQ(0, stat(settings.c_str(), &st));
	EXPECT_EQ(s_overReadBound, st.st_size);
}

TEST_F(PlayerFilesTest, AFifoInASavesPlaceDoesNotMakeTheGameWait)
{
	ASSERT_TRUE(testsupport::makeFifo(folder.file("docs/settings.lua")));
	ASSERT_TRUE(testsupport::makeFifo(folder.file("docs/2011-05-20.level.lua")));

	EXPECT_TRUE(testsupport::returnsWithoutAWriter(folder.file("docs/settings.lua"), [&] { makeHost(); }));
	EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
	EXPECT_TRUE(testsupport::returnsWithoutAWriter(folder.file("docs/2011-05-20.level.lua"),
		[&] { run("levelURLbase = 'http://127.0.0.1:1/?' loadLevelFile('levels/none', '2011-05-20')"); }));
}
