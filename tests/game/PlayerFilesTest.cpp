// The player's files in the documents folder are outside input: what the host
// saves stays bounded, a damaged file is never saved over, a file the machine
// failed to read stays for the next start, and nothing in a file's place makes
// the game wait.
#include "support/DebugCapture.h"
#include "support/FailingCalls.h"
#include "support/GameFixture.h"
#include "support/ThrowingCalls.h"

#include "ReadWhole.h"

#include <KeepAside.h>
#include <PlayerFiles.h>
#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <lang/Format.h>
#include <lang/OutOfMemoryException.h>
#include <lua/LuaException.h>
#include <lua/LuaMemoryBudget.h>
#include <lua/LuaState.h>

#include <support/Fifo.h>
#include <support/FilesOfAnotherUser.h>
#include <support/WithoutRandomSource.h>

#include <lua.hpp>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

const KeepAside::Calls s_nothingMoves = {&gametest::pathsFail<EPERM>, &gametest::pathsFail<EPERM>,
	&gametest::pathsFail<EPERM>, &gametest::pathFails<EPERM>};

// A second name can be made, but the file's own name cannot be removed (as for
// a file made immutable, or someone else's in a sticky folder).
const KeepAside::Calls s_oldNameStays = {KeepAside::SYSTEM_CALLS.link, KeepAside::SYSTEM_CALLS.renameNoReplace,
	KeepAside::SYSTEM_CALLS.rename, &gametest::pathFails<EPERM>};

using gametest::throwBadAlloc;
using gametest::throwNumber;
using gametest::throwRuntimeError;

/** Moving a file throws what the game itself never throws, before anything moved. */
KeepAside::Calls throwingCalls(int (*call)(const char*, const char*))
{
	return {call, call, call, KeepAside::SYSTEM_CALLS.unlink};
}

/** What a reader throws when the file's bytes are at fault. */
[[noreturn]] void throwDamage()
{
	lang::throwError<io::DataCorruptedException>(lang::Format("Damaged file {0}", "store.json"));
}

/** Player's files whose list of files never saved over cannot grow, as on a machine out of memory. */
class ForgetfulPlayerFiles : public PlayerFiles
{
public:
	explicit ForgetfulPlayerFiles(const KeepAside& keepAside) : PlayerFiles(keepAside) {}

protected:
	void addNeverReplaced(const lang::String&) override { throw std::bad_alloc(); }
};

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

const uid_t s_nobody = testsupport::NOBODY;

/** True when this thread can open the file for reading. */
bool opens(const std::string& path)
{
	const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return false;
	close(fd);
	return true;
}

/**
 * Makes the file at path unreadable (mode 000): the reason when it cannot be
 * done here, else "". Root opens such a file all the same, so root's thread then
 * opens and makes files as another user (*other), given the way in through
 * wayIn and the documents folder docs to save in: a save is then refused by the
 * game alone.
 */
std::string makeUnreadable(const std::string& path, const std::string& wayIn, const std::string& docs,
	std::unique_ptr<testsupport::FilesOfAnotherUser>* other)
{
	if (chmod(path.c_str(), 0) != 0)
		return "chmod failed";
	if (geteuid() == 0)
	{
		if (chmod(wayIn.c_str(), 0711) != 0 || chown(docs.c_str(), s_nobody, s_nobody) != 0)
			return "cannot give the documents folder to another user";
		other->reset(new testsupport::FilesOfAnotherUser(s_nobody));
		if (!(*other)->isTaken())
			return "this thread cannot take another user's file-system id (setfsuid)";
	}
	return opens(path) ? "a file of mode 000 still opens" : "";
}

/** What is at path: nothing, a folder, a link and where to, or a file and its bytes. */
std::string describe(const std::string& path)
{
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return "nothing";
	if (S_ISDIR(st.st_mode))
		return "a folder";
	if (S_ISLNK(st.st_mode))
	{
		char target[256];
		const ssize_t n = readlink(path.c_str(), target, sizeof(target));
		return "a link to " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
	}
	std::ifstream in(path, std::ios::binary);
	return "a file holding " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
	const KeepAside::Calls noHardLinks = {&gametest::pathsFail<EPERM>, KeepAside::SYSTEM_CALLS.renameNoReplace,
		KeepAside::SYSTEM_CALLS.rename, KeepAside::SYSTEM_CALLS.unlink};
	// Such as a FAT file system through FUSE.
	const KeepAside::Calls noLinksNorRenamesThatRefuse = {&gametest::pathsFail<EPERM>, &gametest::pathsFail<EINVAL>,
		KeepAside::SYSTEM_CALLS.rename, KeepAside::SYSTEM_CALLS.unlink};
	const struct
	{
		const char* what;
		int taken;
		KeepAside::Calls calls;
		// The name the file is kept under; empty for a fresh name of six letters and digits.
		const char* keptAs;
	} cases[] = {
		{"all numbered names taken", 99, KeepAside::SYSTEM_CALLS, ""},
		{"no hard links", 0, noHardLinks, "settings.lua.damaged"},
		{"no hard links, some names taken", 3, noHardLinks, "settings.lua.damaged-4"},
		{"no hard links nor renames that refuse to replace", 0, noLinksNorRenamesThatRefuse, "settings.lua.damaged"},
		{"no hard links nor renames that refuse to replace, some names taken", 1, noLinksNorRenamesThatRefuse,
			"settings.lua.damaged-2"},
		{"no hard links nor renames that refuse to replace, all numbered names taken", 99,
			noLinksNorRenamesThatRefuse, ""},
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
		std::string keptAs;
		for (const std::string& name : namesStartingWith("settings.lua.damaged"))
		{
			if (folder.read("docs/" + name) == s_damaged)
				keptAs = name;
		}
		if (*c.keptAs)
			EXPECT_EQ(c.keptAs, keptAs);
		else
			EXPECT_TRUE(keptAs.size() == std::string("settings.lua.damaged-").size() + 6 &&
				keptAs.find_first_not_of("0123456789", keptAs.size() - 6) != std::string::npos)
				<< keptAs;
	}
}

TEST_F(PlayerFilesTest, OnlyAMissingFileStartsAfreshAndOneThatStaysIsNeverReplaced)
{
	enum Reader
	{
		TAKES,
		REFUSES,
		FINDS_DAMAGE
	};
	const struct
	{
		const char* what;
		bool there;
		Reader reader;
		KeepAside::Calls calls;
		bool read;
		bool kept;
		bool mayReplace;
	} cases[] = {
		{"missing", false, TAKES, KeepAside::SYSTEM_CALLS, false, false, true},
		{"usable", true, TAKES, KeepAside::SYSTEM_CALLS, true, false, true},
		{"no usable file", true, REFUSES, KeepAside::SYSTEM_CALLS, false, true, true},
		{"damaged", true, FINDS_DAMAGE, KeepAside::SYSTEM_CALLS, false, true, true},
		{"no usable file that cannot be kept aside", true, REFUSES, s_nothingMoves, false, false, false},
		{"damaged, and the old name stays", true, FINDS_DAMAGE, s_oldNameStays, false, false, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		for (const std::string& name : namesStartingWith("store.json"))
			std::remove(folder.file("docs/" + name).c_str());
		if (c.there)
			folder.write("docs/store.json", s_damaged);

		PlayerFiles files{KeepAside(c.calls)};
		int calls = 0;
		EXPECT_EQ(c.read, files.read("store.json", [&](io::InputStream&) {
			++calls;
			if (c.reader == FINDS_DAMAGE)
				throwDamage();
			return c.reader == TAKES;
		}));
		EXPECT_EQ(c.there ? 1 : 0, calls);
		EXPECT_EQ(c.kept, folder.exists("docs/store.json.damaged"));
		EXPECT_EQ(c.there && !c.kept, folder.exists("docs/store.json"));
		EXPECT_EQ(c.mayReplace, files.mayReplace("store.json"));
		EXPECT_TRUE(files.mayReplace("other.json"));
	}
}

TEST_F(PlayerFilesTest, OnlyWhatTheFileHoldsKeepsItAsideAndAFailingMachineLeavesItForTheNextStart)
{
	const struct
	{
		const char* what;
		PlayerFiles::Reader reader;
		/** What the debug line tells after the file's name. */
		const char* told;
		bool kept;
	} cases[] = {
		{"the file's damage", [](io::InputStream&) -> bool { throwDamage(); }, "Damaged file store.json", true},
		// The game's interpreter failing to take the copy.
		{"lua::LuaException",
			[](io::InputStream&) -> bool {
				lang::throwError<lua::LuaException>(lua::LuaException(lang::Format("not enough memory")));
			},
			"not enough memory", false},
		{"std::bad_alloc", [](io::InputStream&) -> bool { throw std::bad_alloc(); }, "std::bad_alloc", false},
		{"lang::OutOfMemoryException", [](io::InputStream&) -> bool { lang::throw_OutOfMemoryException(); }, "",
			false},
		{"a read error",
			[](io::InputStream&) -> bool {
				lang::throwError<io::IOException>(lang::Format("Failed to read {0}", "the store"));
			},
			"Failed to read the store", false},
		{"no reader", PlayerFiles::Reader(), "bad_function_call", false},
		{"std::runtime_error", [](io::InputStream&) -> bool { throw std::runtime_error("no room for the table"); },
			"no room for the table", false},
		{"no exception class at all", [](io::InputStream&) -> bool { throw 7; }, "unknown exception", false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		for (const std::string& name : namesStartingWith("store.json"))
			std::remove(folder.file("docs/" + name).c_str());
		folder.write("docs/store.json", s_damaged);

		PlayerFiles files;
		gametest::DebugCapture debug;
		EXPECT_FALSE(files.read("store.json", c.reader));
		const std::string printed = debug.text();
		EXPECT_NE(std::string::npos, printed.find(std::string("store.json: ") + c.told + "\n")) << printed;
		EXPECT_EQ(c.kept ? 1 : 0, copiesOf("store.json.damaged", s_damaged));
		EXPECT_EQ(!c.kept, folder.exists("docs/store.json"));
		EXPECT_EQ(c.kept, files.mayReplace("store.json"));
		EXPECT_TRUE(files.mayReplace("other.json"));
		if (c.kept)
			continue;

		// The next start reads it as it was.
		std::string read;
		EXPECT_TRUE(PlayerFiles().read("store.json", [&](io::InputStream& in) {
			read = gametest::text(readWhole(in, 1 << 10, "store.json"));
			return true;
		}));
		EXPECT_EQ(s_damaged, read);
	}
}

TEST_F(PlayerFilesTest, AFileStaysNeverReplacedWhenRememberingItFails)
{
	const struct
	{
		const char* what;
		PlayerFiles::Reader reader;
		KeepAside::Calls calls;
	} cases[] = {
		{"damaged, and moving it throws", [](io::InputStream&) -> bool { throwDamage(); },
			throwingCalls(&throwBadAlloc)},
		{"damaged, and nothing moves", [](io::InputStream&) -> bool { throwDamage(); }, s_nothingMoves},
		{"no usable file, and the old name stays", [](io::InputStream&) { return false; }, s_oldNameStays},
		{"the machine fails", [](io::InputStream&) -> bool { throw std::bad_alloc(); }, KeepAside::SYSTEM_CALLS},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		folder.write("docs/store.json", s_damaged);

		ForgetfulPlayerFiles files{KeepAside(c.calls)};
		EXPECT_FALSE(files.read("store.json", c.reader));
		EXPECT_EQ(s_damaged, folder.read("docs/store.json"));
		EXPECT_FALSE(files.mayReplace("store.json"));
		// Without the list, which file it was is not known: none is replaced.
		EXPECT_FALSE(files.mayReplace("other.json"));
	}
}

TEST_F(PlayerFilesTest, AFileWhoseOldNameCannotBeRemovedIsNotKeptAsideAndGetsNoNewName)
{
	const std::string settings = folder.write("docs/settings.lua", s_damaged);
	EXPECT_FALSE(KeepAside(s_oldNameStays).move(settings.c_str(), KeepAside::UNREADABLE));
	EXPECT_EQ(s_damaged, folder.read("docs/settings.lua"));
	EXPECT_EQ(std::vector<std::string>{"settings.lua"}, namesStartingWith("settings.lua"));
}

TEST_F(PlayerFilesTest, ADamagedFileThatCannotBeKeptAsideIsNeverSavedOver)
{
	const std::string settings = folder.file("docs/settings.lua");
	// The debug line that tells it, as unreadable: a move that failed names the file by
	// its path, one that threw by its name.
	const std::string refused = "Could not keep unreadable " + settings + " aside\n";
	const std::string threw = "Could not keep unreadable settings.lua aside\n";
	const struct
	{
		const char* what;
		KeepAside::Calls calls;
		std::string told;
	} cases[] = {
		{"nothing moves", s_nothingMoves, refused},
		{"the old name cannot be removed", s_oldNameStays, refused},
		// Through the start: these must not stop it.
		{"moving throws std::bad_alloc", throwingCalls(&throwBadAlloc), threw},
		{"moving throws std::runtime_error", throwingCalls(&throwRuntimeError), threw},
		{"moving throws a number", throwingCalls(&throwNumber), threw},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		folder.write("docs/settings.lua", s_damaged);
		writeDocument("highscores.lua", "level1 = 7\n");
		gametest::DebugCapture debug;
		makeHost(KeepAside(c.calls));
		const std::string said = debug.text();
		EXPECT_NE(std::string::npos, said.find(c.told)) << said;

		EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
		const std::string message = runFailure("settings.volume = 0.75 saveLuaFile('settings.lua', 'settings', true)");
		EXPECT_NE(std::string::npos, message.find("could neither be read nor kept aside")) << message;
		EXPECT_EQ(s_damaged, folder.read("docs/settings.lua"));
		// Other files save as always; the settings are not saved as the host goes either.
		run("highscores.level1 = 8 saveLuaFile('highscores.lua', 'highscores', true)");
		EXPECT_EQ("level1 = 8\n", readDocument("highscores.lua"));
		destroyHost();
		EXPECT_EQ(s_damaged, folder.read("docs/settings.lua"));
		EXPECT_EQ(std::vector<std::string>{"settings.lua"}, namesStartingWith("settings.lua"));
	}
}

TEST_F(PlayerFilesTest, OnlyAFileLargerThanAnySaveIsKeptAsideAndOneThatCannotBeOpenedStaysForTheNextStart)
{
	const std::string settings = folder.file("docs/settings.lua");
	const struct
	{
		const char* what;
		/** Makes the file; the reason when it cannot here, else "". */
		std::function<std::string()> make;
		/** The kept file's type bits (lstat), or 0 for no file kept at all. */
		mode_t kept;
		/** True when the exit saves the settings afresh; else what is there stays as it was. */
		bool saved;
		/**
		 * Made unreadable (mode 000) while the host runs. Root opens such a file all
		 * the same: the host then runs with the files of another user.
		 */
		bool unreadable;
		/** True of the settings at the next start, when the file is readable again. */
		const char* next;
	} cases[] = {
		{"no file", [] { return ""; }, 0, true, false, "settings.volume == 0.75"},
		{"larger than any save", [&] { return makeSparseFile(settings, s_overReadBound) ? "" : "no sparse file"; },
			S_IFREG, true, false, "settings.volume == 0.75"},
		{"a folder", [&] { return folder.write("docs/settings.lua/inside", "x") != "" ? "" : "no folder"; }, 0, false,
			false, "_G.next(settings) == nil"},
		{"a link to itself", [&] { return symlink("settings.lua", settings.c_str()) == 0 ? "" : "no symbolic link"; },
			0, false, false, "_G.next(settings) == nil"},
		{"no permission", [&] {
			 writeDocument("settings.lua", "volume = 0.25\n");
			 return "";
		 }, 0, false, true, "settings.volume == 0.25"},
	};
	std::string skipped;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		std::string cannot = c.make();
		const std::string before = describe(settings);
		std::unique_ptr<testsupport::FilesOfAnotherUser> other;
		if (cannot.empty() && c.unreadable)
			cannot = makeUnreadable(settings, folder.path(), docs(), &other);
		if (!cannot.empty())
		{
			skipped += std::string(c.what) + ": " + cannot + "; ";
			continue;
		}
		makeHost();
		EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
		run("settings.volume = 0.75");
		destroyHost();
		other.reset();
		if (c.unreadable)
		{
			ASSERT_EQ(0, chmod(settings.c_str(), 0600));
		}

		if (c.saved)
		{
			EXPECT_EQ("volume = 0.75\n", readDocument("settings.lua"));
		}
		else
		{
			EXPECT_EQ(before, describe(settings));
		}
		struct stat st;
		const bool kept = lstat(folder.file("docs/settings.lua.damaged").c_str(), &st) == 0;
		EXPECT_EQ(c.kept != 0, kept);
		if (kept)
		{
			EXPECT_EQ(c.kept, st.st_mode & S_IFMT);
		}

		makeHost();
		EXPECT_TRUE(isTrue(c.next));
		destroyHost();
		for (const std::string& name : namesStartingWith("settings.lua"))
			std::filesystem::remove_all(folder.file("docs/" + name));
	}
	if (!skipped.empty())
		GTEST_SKIP() << "not run here: " << skipped;
}

TEST_F(PlayerFilesTest, AFileTooLargeToReadThatCannotBeKeptAsideIsNeverSavedOver)
{
	const std::string settings = folder.file("docs/settings.lua");
	ASSERT_TRUE(makeSparseFile(settings, s_overReadBound));
	makeHost(KeepAside(s_nothingMoves));

	EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
	const std::string message = runFailure("settings.volume = 0.75 saveLuaFile('settings.lua', 'settings', true)");
	EXPECT_NE(std::string::npos, message.find("could neither be read nor kept aside")) << message;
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

/** The game's interpreter under a memory budget the test sets, as on a machine short of memory. */
class BoundedInterpreterTest : public PlayerFilesTest
{
protected:
	lua::LuaMemoryBudget memory{SIZE_MAX};

	BoundedInterpreterTest() { lua = new lua::LuaState(lua::LuaMemoryBudget::allocate, &memory); }

	// The interpreter allocates through memory to its end, so it ends first.
	~BoundedInterpreterTest() override
	{
		memory.limit = SIZE_MAX;
		destroyHost();
		resources = nullptr;
		app.reset();
		lua = nullptr;
	}

	/** The interpreter's memory in use once its garbage is collected. */
	size_t collected()
	{
		lua_gc(lua->lua(), LUA_GCCOLLECT, 0);
		return memory.used;
	}
};

TEST_F(BoundedInterpreterTest, SettingsTheInterpreterCannotTakeStayUnsavedOverAndAreReadAtTheNextStart)
{
	writeDocument("highscores.lua", "level1 = 7\n");
	writeDocument("levelStarLimits.lua", "level1 = {1, 2, 3}\n");
	const size_t beforeStart = collected();
	makeHost();
	const size_t started = collected();
	// Settings the game itself saved: megabytes in the interpreter.
	run("settings.volume = 0.25 settings.names = {} for i = 1, 100000 do settings.names[i] = 'player ' .. i end");
	const size_t settingsCost = collected() - started;
	destroyHost();
	ASSERT_NE(std::string::npos, readDocument("settings.lua").find("player 100000"));
	const std::string saved = folder.read("docs/settings.lua");

	// Room for a start many times over, and for a quarter of the settings.
	const size_t roomGiven = settingsCost / 4;
	ASSERT_GT(roomGiven, 8 * (started - beforeStart));
	memory.limit = collected() + roomGiven;
	makeHost();
	memory.limit = SIZE_MAX;
	EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
	// The start went on with the other files.
	EXPECT_TRUE(isTrue("highscores.level1 == 7 and levelStarTable.level1[3] == 3"));
	const std::string message = runFailure("settings.volume = 0.75 saveLuaFile('settings.lua', 'settings', true)");
	EXPECT_NE(std::string::npos, message.find("could neither be read nor kept aside")) << message;
	destroyHost();
	EXPECT_TRUE(folder.read("docs/settings.lua") == saved);
	EXPECT_EQ(std::vector<std::string>{"settings.lua"}, namesStartingWith("settings.lua"));

	const size_t beforeNextStart = collected();
	makeHost();
	EXPECT_TRUE(isTrue("settings.volume == 0.25 and #settings.names == 100000 and settings.names[100000] == 'player 100000'"));
	// The copy needs more than the bounded start had.
	EXPECT_GT(collected() - beforeNextStart, roomGiven);
}

// Making the interpreter that checks a file reads nothing of it: when that fails,
// the machine failed, and the settings stay for the next start.
TEST_F(PlayerFilesTest, SettingsNoInterpreterCouldBeMadeToCheckStayUnsavedOverAndAreReadAtTheNextStart)
{
	makeHost();
	run("settings.volume = 0.25");
	destroyHost();
	const std::string saved = folder.read("docs/settings.lua");
	ASSERT_NE(std::string::npos, readDocument("settings.lua").find("volume = 0.25"));

	// No room to make the check's interpreter in.
	fileLimits.maxMemory = 1;
	fileLimits.memoryPerByte = 0;
	gametest::DebugCapture debug;
	makeHost();
	const std::string printed = debug.text();
	EXPECT_NE(std::string::npos, printed.find("settings.lua: Failed to initialized Lua interpreter")) << printed;
	EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
	const std::string message = runFailure("settings.volume = 0.75 saveLuaFile('settings.lua', 'settings', true)");
	EXPECT_NE(std::string::npos, message.find("could neither be read nor kept aside")) << message;
	destroyHost();
	EXPECT_EQ(saved, folder.read("docs/settings.lua"));
	EXPECT_EQ(std::vector<std::string>{"settings.lua"}, namesStartingWith("settings.lua"));

	fileLimits = gametest::instructionsAlone(OutsideTableText::Limits::writableBack());
	makeHost();
	EXPECT_TRUE(isTrue("settings.volume == 0.25"));
}

// The system's random source is needed once, for the program's first
// interpreter: one that fails later fails no check of the player's files.
TEST_F(PlayerFilesTest, SettingsAreReadAndSavedWithoutARandomSourceAfterTheFirstInterpreter)
{
	makeHost();
	run("settings.volume = 0.25");
	destroyHost();
	const std::optional<std::string> failure = testsupport::runWithoutRandomSource([this] {
		makeHost();
		if (!isTrue("settings.volume == 0.25"))
			return std::string("the settings were not read");
		run("settings.volume = 0.75");
		destroyHost();
		if (!namesStartingWith("settings.lua.damaged").empty())
			return std::string("the settings were kept aside");
		makeHost();
		return isTrue("settings.volume == 0.75") ? std::string() : std::string("the settings were not saved");
	});
	if (!failure)
		GTEST_SKIP() << "this machine cannot refuse getrandom to a process";
	EXPECT_EQ("", *failure);
}
