/*
 * Round trips files between the data tool's cipher and the game's decrypt, and checks how key
 * files are read and refused. The fixture writes a valid key into a fresh temporary folder, and
 * the tests encrypt, damage or replace files beside it. Failures are caught as message text
 * through errorOf and compared whole, path included, so a change of wording in the tool shows up
 * here.
 */
#include "ToolTest.h"
#include <FileCipher.h>
#include <KeyFile.h>
#include <encrypt.h>
#include <gtest/gtest.h>

using namespace tooltest;

namespace
{

// Byte i of this key has the value i, so a swapped or skipped digit pair shows at once. The
// letters are lower case in the first half and upper case in the second, so both must be accepted.
const std::string KEY_HEX = "000102030405060708090a0b0c0d0e0f101112131415161718191A1B1C1D1E1F";

lang::Array<unsigned char> bytes(const std::string& s)
{
	lang::Array<unsigned char> a(static_cast<int>(s.size()));
	for (size_t i = 0; i < s.size(); ++i)
		a[static_cast<int>(i)] = static_cast<unsigned char>(s[i]);
	return a;
}

class CipherTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;
	// Needs folder to be declared above it, since members are initialized in the order of
	// declaration.
	std::string key = folder.write("content.key", KEY_HEX + "\n");
};

} // namespace

TEST_F(CipherTest, GameDecryptsWhatTheToolEncrypts)
{
	// Empty, under a block, a whole block and several blocks.
	for (const std::string& plain : {std::string(), std::string("x = 1"), std::string(16, 'a'), std::string(100, 'z')})
	{
		SCOPED_TRACE(plain.size());
		folder.write("plain.lua", plain);
		datatool::FileCipher::encrypt(key, folder.file("plain.lua"), folder.file("secret.lua"));
		const std::string secret = folder.read("secret.lua");
		// Padding is always added, so a whole block grows by another one: 0 and 5 bytes give 16,
		// 16 give 32 and 100 give 112.
		EXPECT_EQ(16 * (plain.size() / 16 + 1), secret.size());

		lang::Array<unsigned char> out;
		ASSERT_TRUE(decrypt(datatool::KeyFile::read(key), bytes(secret), out));
		EXPECT_EQ(plain, std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.size())));

		datatool::FileCipher::decrypt(key, folder.file("secret.lua"), folder.file("back.lua"));
		EXPECT_EQ(plain, folder.read("back.lua"));
	}
}

TEST_F(CipherTest, KeyFileIsTheKeyItsDigitsSpell)
{
	const lang::Array<unsigned char> read = datatool::KeyFile::read(key);
	ASSERT_EQ(32, read.size());
	for (int i = 0; i < 32; ++i)
		EXPECT_EQ(i, read[i]);
	// Without the newline it is the same key.
	EXPECT_EQ(0x1F, datatool::KeyFile::read(folder.write("bare.key", KEY_HEX))[31]);
}

TEST_F(CipherTest, DamagedKeyFilesAreRefused)
{
	// A valid file has 64 digits and at most one newline. These have none, 63, 65, a second
	// newline, a letter that is no hexadecimal digit, and a trailing space.
	const std::string cases[] = {
		"",
		KEY_HEX.substr(1),
		KEY_HEX + "0",
		KEY_HEX + "\n\n",
		KEY_HEX.substr(0, 63) + "g",
		KEY_HEX + " ",
	};
	for (const std::string& text : cases)
	{
		SCOPED_TRACE(text);
		const std::string path = folder.write("bad.key", text);
		const std::string message = errorOf([&] { datatool::KeyFile::read(path); });
		EXPECT_EQ("Damaged key file " + path, message);
		// The message names the file and never shows its digits.
		EXPECT_FALSE(contains(message, KEY_HEX.substr(0, 16)));
	}
	EXPECT_EQ("Failed to open " + folder.file("none.key"), errorOf([&] { datatool::KeyFile::read(folder.file("none.key")); }));
}

TEST_F(CipherTest, WrongKeyOrDamagedFileFailsAndWritesNothing)
{
	folder.write("plain.lua", "settings = {}");
	datatool::FileCipher::encrypt(key, folder.file("plain.lua"), folder.file("secret.lua"));
	const std::string other = folder.write("other.key", std::string(64, '7'));
	// The 13 bytes of plain text encrypt to one block of 16, so 15 bytes are no longer a whole
	// block.
	folder.write("damaged.lua", folder.read("secret.lua").substr(0, 15));

	for (const std::pair<std::string, std::string>& c :
		{std::make_pair(other, std::string("secret.lua")), std::make_pair(key, std::string("damaged.lua"))})
	{
		const std::string message = errorOf([&] {
			datatool::FileCipher::decrypt(c.first, folder.file(c.second), folder.file("out.lua"));
		});
		EXPECT_EQ("Failed to decrypt " + folder.file(c.second) + ": wrong key or damaged file", message);
		EXPECT_FALSE(folder.exists("out.lua"));
	}
}
