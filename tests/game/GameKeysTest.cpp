// The game's keys are settings: key files of 64 hexadecimal digits, and a save key
// made once, kept private in the documents folder and never replaced.
#include "support/FailingCalls.h"
#include "support/GameFixture.h"

#include <GameKeys.h>

#include <io/IOException.h>
#include <support/Fifo.h>
#include <support/FilesOfAnotherUser.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string.h>
#include <unistd.h>
#include <sys/stat.h>

namespace
{

class GameKeysTest : public gametest::GameFolders
{
protected:
	std::string failure(const std::string& path)
	{
		try
		{
			GameKeys::readKeyFile(path.c_str());
		}
		catch (const io::IOException& e)
		{
			return e.getMessage().format().c_str();
		}
		return "";
	}

	int entries(const std::string& name) const
	{
		int count = 0;
		if (DIR* dir = opendir(folder.file(name).c_str()))
		{
			while (const dirent* entry = readdir(dir))
				count += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
			closedir(dir);
		}
		return count;
	}

	int mode(const std::string& name) const
	{
		struct stat st;
		return stat(folder.file(name).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
	}
};

const std::string s_digits = "000102030405060708090a0b0c0d0e0f101112131415161718191A1B1C1D1E1F";

/**
 * Sets the mode as the system does, and puts /dev/full in place of the key's
 * file: writing the key then fails as on a full disk.
 */
int modeOnAFullDisk(int fd, mode_t mode)
{
	const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
	const bool swapped = full >= 0 && fchmod(fd, mode) == 0 && dup3(full, fd, O_CLOEXEC) == fd;
	if (full >= 0)
		close(full);
	return swapped ? 0 : -1;
}

} // namespace

TEST_F(GameKeysTest, AKeyFileHoldsSixtyFourHexadecimalDigits)
{
	for (const std::string& contents : {s_digits, s_digits + "\n"})
	{
		const lang::Array<unsigned char> key = GameKeys::readKeyFile(folder.write("content.key", contents).c_str());
		ASSERT_EQ(32, key.size());
		for (int i = 0; i < 32; ++i)
			EXPECT_EQ(i, key[i]);
	}
}

TEST_F(GameKeysTest, AWrongKeyFileIsRefusedWithoutShowingItsContents)
{
	const struct
	{
		const char* what;
		std::string contents;
	} cases[] = {
		{"empty", ""},
		{"short", s_digits.substr(0, 62)},
		{"long", s_digits + "00"},
		{"two newlines", s_digits + "\n\n"},
		{"not hexadecimal", s_digits.substr(0, 63) + "g"},
		{"spaces", " " + s_digits.substr(1)},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::string path = folder.write("bad.key", c.contents);
		const std::string message = failure(path);
		EXPECT_EQ("Damaged key file " + path, message);
	}
	EXPECT_EQ("Failed to open " + folder.file("absent.key"), failure(folder.file("absent.key")));
}

TEST_F(GameKeysTest, TheSaveKeyIsMadeOnceAndKeptPrivate)
{
	const lang::Array<unsigned char> first = GameKeys::loadOrCreateSaveKey(GameKeys::SAVE_KEY_FILE);
	EXPECT_EQ(32, first.size());
	EXPECT_EQ(0600, mode("docs/save.key"));
	EXPECT_EQ(65u, folder.read("docs/save.key").size());

	const lang::Array<unsigned char> again = GameKeys::loadOrCreateSaveKey(GameKeys::SAVE_KEY_FILE);
	EXPECT_EQ(gametest::text(first), gametest::text(again));

	// Another folder gets another key.
	testsupport::TempFolder other;
	io::AppDataOutputStream::setRootPath((other.path() + "/").c_str());
	EXPECT_NE(gametest::text(first), gametest::text(GameKeys::loadOrCreateSaveKey(GameKeys::SAVE_KEY_FILE)));

	// A key file someone made readable to others is made private again.
	io::AppDataOutputStream::setRootPath(docs().c_str());
	chmod(folder.file("docs/save.key").c_str(), 0644);
	GameKeys::loadOrCreateSaveKey(GameKeys::SAVE_KEY_FILE);
	EXPECT_EQ(0600, mode("docs/save.key"));
}

TEST_F(GameKeysTest, ADamagedSaveKeyIsNeverReplaced)
{
	folder.write("docs/save.key", "not a key");
	EXPECT_THROW(GameKeys::loadOrCreateSaveKey(GameKeys::SAVE_KEY_FILE), io::IOException);
	EXPECT_EQ("not a key", folder.read("docs/save.key"));

	EXPECT_FALSE(GameKeys::createKeyFile(folder.file("docs/save.key").c_str(), gametest::makeKey(3)));
	EXPECT_EQ("not a key", folder.read("docs/save.key"));
	EXPECT_EQ(2, entries("docs")) << "only .keep and save.key: no temporary file is left beside the key";
}

// A documents folder on a FAT file system (a memory stick), directly or through FUSE,
// takes the key as any other: the file system's own modes, nothing left beside it, and
// a key there already never replaced.
TEST_F(GameKeysTest, TheSaveKeyIsMadeOnFileSystemsWithoutModesLinksOrRenamesThatRefuseToReplace)
{
	const GameKeys::Calls& system = GameKeys::SYSTEM_CALLS;
	const struct
	{
		const char* what;
		GameKeys::Calls calls;
	} cases[] = {
		{"modes refused, as FAT refuses one it cannot hold",
			{&gametest::modeFails<EPERM>, system.renameNoReplace, system.link}},
		{"no renames that refuse to replace", {system.changeMode, &gametest::pathsFail<EINVAL>, system.link}},
		{"no modes, links nor renames that refuse to replace, as FAT through FUSE",
			{&gametest::modeFails<ENOSYS>, &gametest::pathsFail<EINVAL>, &gametest::pathsFail<EPERM>}},
	};
	int made = 0;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::string stick = "stick" + std::to_string(++made);
		ASSERT_EQ(0, mkdir(folder.file(stick).c_str(), 0700));
		const std::string path = folder.file(stick + "/save.key");
		const auto create = [&](int seed) -> std::string {
			try
			{
				return GameKeys::createKeyFile(path.c_str(), gametest::makeKey(seed), c.calls) ? "made" : "there";
			}
			catch (const io::IOException& e)
			{
				return e.getMessage().format().c_str();
			}
		};
		ASSERT_EQ("made", create(3));
		EXPECT_EQ(gametest::text(gametest::makeKey(3)), gametest::text(GameKeys::readKeyFile(path.c_str())));

		EXPECT_EQ("there", create(4));
		EXPECT_EQ(gametest::text(gametest::makeKey(3)), gametest::text(GameKeys::readKeyFile(path.c_str())));
		EXPECT_EQ(1, entries(stick)) << "no temporary file or placeholder is left beside the key";
	}
}

TEST_F(GameKeysTest, ASaveKeyLinkedToNothingOrNoRegularFileIsRefusedAndNothingIsMade)
{
	// A link to nowhere makes no key at its target.
	const std::string path = folder.file("docs/save.key");
	ASSERT_EQ(0, symlink(folder.file("elsewhere/new.key").c_str(), path.c_str()));
	std::string message;
	try
	{
		GameKeys::loadOrCreateSaveKey(GameKeys::SAVE_KEY_FILE);
	}
	catch (const io::IOException& e)
	{
		message = e.getMessage().format().c_str();
	}
	EXPECT_EQ("Key file " + path + " is a link to a file that does not exist", message);
	EXPECT_FALSE(folder.exists("elsewhere/new.key"));
	EXPECT_EQ(2, entries("docs")) << "only .keep and the link: no temporary file is left beside it";

	// A FIFO, as the save key or as the content key, is refused without waiting for a writer.
	unlink(path.c_str());
	ASSERT_TRUE(testsupport::makeFifo(path));
	for (const bool saveKey : {true, false})
	{
		SCOPED_TRACE(saveKey ? "save key" : "content key");
		bool refused = false;
		EXPECT_TRUE(testsupport::returnsWithoutAWriter(path, [&] {
			try
			{
				if (saveKey)
					GameKeys::loadOrCreateSaveKey(GameKeys::SAVE_KEY_FILE);
				else
					GameKeys::readKeyFile(path.c_str());
			}
			catch (const io::IOException&)
			{
				refused = true;
			}
		}));
		EXPECT_TRUE(refused);
	}
}

TEST_F(GameKeysTest, ASaveKeyThatIsNotTheGamesOwnIsReadWithItsModeUntouched)
{
	// Each holds a valid key and is open to the group: a backup that hard-links
	// the folder, a restore under another user id or a link must not cost the
	// player the saves, and only the game's own key is made private.
	const std::string path = folder.file("docs/save.key");
	const std::string other = folder.file("elsewhere/notes.txt");
	const struct
	{
		const char* what;
		/** Makes the key; the reason when it cannot here, else "". */
		std::function<std::string()> make;
	} cases[] = {
		{"a symbolic link", [&] {
			 return symlink(other.c_str(), path.c_str()) == 0 ? "" : "symlink failed: " + std::string(strerror(errno));
		 }},
		{"a second name (a hard link)", [&] {
			 return link(other.c_str(), path.c_str()) == 0 ? "" : "link failed: " + std::string(strerror(errno));
		 }},
		{"another owner", [&] {
			 // Only root can give a file away.
			 if (geteuid() != 0)
				 return std::string("giving the key to another user needs root");
			 return rename(other.c_str(), path.c_str()) == 0 && chown(path.c_str(), 65534, 65534) == 0
				 ? ""
				 : "chown failed: " + std::string(strerror(errno));
		 }},
	};
	std::string skipped;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		unlink(path.c_str());
		folder.write("elsewhere/notes.txt", s_digits);
		ASSERT_EQ(0, chmod(other.c_str(), 0664));
		const std::string cannot = c.make();
		if (!cannot.empty())
		{
			skipped += std::string(c.what) + ": " + cannot + "; ";
			continue;
		}
		const lang::Array<unsigned char> key = GameKeys::loadOrCreateSaveKey(GameKeys::SAVE_KEY_FILE);
		ASSERT_EQ(32, key.size());
		for (int i = 0; i < 32; ++i)
			EXPECT_EQ(i, key[i]);
		EXPECT_EQ(0664, mode("docs/save.key"));
		EXPECT_EQ(s_digits, folder.read("docs/save.key"));
	}
	if (!skipped.empty())
		GTEST_SKIP() << "not run here: " << skipped;
}

// A key that cannot be written says why, in the system's words: the player can mend a
// folder that is named with its reason.
TEST_F(GameKeysTest, AKeyThatCannotBeWrittenIsRefusedWithTheSystemsReason)
{
	ASSERT_EQ(0, mkdir(folder.file("read-only").c_str(), 0555));
	const struct
	{
		const char* what;
		std::string folder;
		const char* reason;
	} cases[] = {
		{"a folder that is not there", folder.file("absent"), "No such file or directory"},
		{"a folder whose mode forbids writing", folder.file("read-only"), "Permission denied"},
	};
	// Root writes into any folder: its thread works as nobody, who may pass through the
	// temporary folder.
	ASSERT_EQ(0, chmod(folder.path().c_str(), 0755));
	std::unique_ptr<testsupport::FilesOfAnotherUser> other;
	if (geteuid() == 0)
	{
		other.reset(new testsupport::FilesOfAnotherUser(testsupport::NOBODY));
		ASSERT_TRUE(other->isTaken());
	}
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::string path = c.folder + "/save.key";
		std::string message;
		try
		{
			GameKeys::createKeyFile(path.c_str(), gametest::makeKey(3));
		}
		catch (const io::IOException& e)
		{
			message = e.getMessage().format().c_str();
		}
		EXPECT_EQ("Failed to open " + path + " for writing: " + c.reason, message);
	}
}

// The key's last steps (its text written, and its move under its name by a rename or
// a link) that fail say why too, in the system's words, and leave nothing behind.
TEST_F(GameKeysTest, AKeyWhoseLastStepFailsIsRefusedWithTheSystemsReason)
{
	const GameKeys::Calls& system = GameKeys::SYSTEM_CALLS;
	const struct
	{
		const char* what;
		GameKeys::Calls calls;
		int error;
	} cases[] = {
		{"the text written on a full disk", {&modeOnAFullDisk, system.renameNoReplace, system.link}, ENOSPC},
		{"the mode set on a failing disk", {&gametest::modeFails<EIO>, system.renameNoReplace, system.link}, EIO},
		{"the rename over the quota", {system.changeMode, &gametest::pathsFail<EDQUOT>, system.link}, EDQUOT},
		{"the link, where renames cannot refuse to replace, past the most links",
			{system.changeMode, &gametest::pathsFail<EINVAL>, &gametest::pathsFail<EMLINK>}, EMLINK},
	};
	int made = 0;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::string folderName = "keys" + std::to_string(++made);
		ASSERT_EQ(0, mkdir(folder.file(folderName).c_str(), 0700));
		const std::string path = folder.file(folderName + "/save.key");
		std::string message;
		try
		{
			GameKeys::createKeyFile(path.c_str(), gametest::makeKey(3), c.calls);
		}
		catch (const io::IOException& e)
		{
			message = e.getMessage().format().c_str();
		}
		EXPECT_EQ("Failed to open " + path + " for writing: " + strerror(c.error), message);
		EXPECT_EQ(0, entries(folderName)) << "neither the key nor its temporary file is left";
	}
}
