// The game's keys are settings: key files of 64 hexadecimal digits, and a save key
// made once, kept private in the documents folder and never replaced.
#include "support/GameFixture.h"

#include <GameKeys.h>

#include <io/IOException.h>
#include <support/Fifo.h>

#include <dirent.h>
#include <functional>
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

TEST_F(GameKeysTest, ASaveKeyThatIsNoRegularFileIsRefusedAndNothingBehindItChanges)
{
	// A link's target keeps its mode and its bytes: the key is never read or
	// made private through a link.
	const std::string target = folder.write("elsewhere/notes.txt", s_digits);
	chmod(target.c_str(), 0644);
	ASSERT_EQ(0, symlink(target.c_str(), folder.file("docs/save.key").c_str()));
	EXPECT_THROW(GameKeys::loadOrCreateSaveKey(GameKeys::SAVE_KEY_FILE), io::IOException);
	EXPECT_EQ(0644, mode("elsewhere/notes.txt"));
	EXPECT_EQ(s_digits, folder.read("elsewhere/notes.txt"));

	// A link to nowhere makes no key at its target either.
	unlink(folder.file("docs/save.key").c_str());
	ASSERT_EQ(0, symlink(folder.file("elsewhere/new.key").c_str(), folder.file("docs/save.key").c_str()));
	EXPECT_THROW(GameKeys::loadOrCreateSaveKey(GameKeys::SAVE_KEY_FILE), io::IOException);
	EXPECT_FALSE(folder.exists("elsewhere/new.key"));

	// A FIFO, as the save key or as the content key, is refused without waiting for a writer.
	unlink(folder.file("docs/save.key").c_str());
	ASSERT_TRUE(testsupport::makeFifo(folder.file("docs/save.key")));
	for (const bool saveKey : {true, false})
	{
		SCOPED_TRACE(saveKey ? "save key" : "content key");
		bool refused = false;
		EXPECT_TRUE(testsupport::returnsWithoutAWriter(folder.file("docs/save.key"), [&] {
			try
			{
				if (saveKey)
					GameKeys::loadOrCreateSaveKey(GameKeys::SAVE_KEY_FILE);
				else
					GameKeys::readKeyFile(folder.file("docs/save.key").c_str());
			}
			catch (const io::IOException&)
			{
				refused = true;
			}
		}));
		EXPECT_TRUE(refused);
	}
}

TEST_F(GameKeysTest, ASaveKeyThatIsNotTheGamesOwnIsRefusedWithItsModeUntouched)
{
	// Both hold a valid key and are open to the group: only the game's own key is made private.
	const std::string path = folder.file("docs/save.key");
	const struct
	{
		const char* what;
		std::function<bool()> make;
	} cases[] = {
		{"a second name (a hard link)", [&] {
			 const std::string other = folder.write("elsewhere/notes.txt", s_digits);
			 return chmod(other.c_str(), 0664) == 0 && link(other.c_str(), path.c_str()) == 0;
		 }},
		// Only root can give a file away; another user's key is refused just the same.
		{"another owner", [&] {
			 folder.write("docs/save.key", s_digits);
			 return chmod(path.c_str(), 0664) == 0 && geteuid() == 0 && chown(path.c_str(), 65534, 65534) == 0;
		 }},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		unlink(path.c_str());
		if (!c.make())
			continue;
		std::string message;
		try
		{
			GameKeys::loadOrCreateSaveKey(GameKeys::SAVE_KEY_FILE);
		}
		catch (const io::IOException& e)
		{
			message = e.getMessage().format().c_str();
		}
		EXPECT_EQ("Key file " + path + " is not the game's own (it has other names or another owner); move it away",
			message);
		EXPECT_EQ(0664, mode("docs/save.key"));
		EXPECT_EQ(s_digits, folder.read("docs/save.key"));
	}
}
