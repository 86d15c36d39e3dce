/*
 * Checks the game's encrypt and decrypt against a reference and against bad input. Fixed texts
 * must encrypt to exactly what the openssl command produces and decrypt back to themselves, so
 * that command has to be on the path. Keys that are not 32 bytes long must raise an exception,
 * while damaged cipher text must only make decrypt return false. The helpers turn strings into
 * byte arrays and back, so that results compare as strings.
 */
#include <encrypt.h>

#include <lang/Exception.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

lang::Array<unsigned char> bytes(const std::string& s)
{
	lang::Array<unsigned char> a(static_cast<int>(s.size()));
	for (size_t i = 0; i < s.size(); ++i)
		a[static_cast<int>(i)] = static_cast<unsigned char>(s[i]);
	return a;
}

std::string text(const lang::Array<unsigned char>& a)
{
	// The size is passed along because cipher text may hold zero bytes, at which a plain C string
	// would end.
	return std::string(reinterpret_cast<const char*>(a.data()), a.size());
}

lang::Array<unsigned char> testKey(int n)
{
	// The bytes run 7, 24, 41 and so on, and the cast wraps them at 256: byte 15 is 255 + 7 = 262,
	// stored as 6.
	lang::Array<unsigned char> key(n);
	for (int i = 0; i < n; ++i)
		key[i] = static_cast<unsigned char>(0x11 * i + 7);
	return key;
}

std::string hexKey(const lang::Array<unsigned char>& key)
{
	std::string hex;
	char buf[3];
	for (int i = 0; i < 32; ++i)
	{
		// A key shorter than 32 bytes is filled up with 00 and a longer one is cut, so the result
		// has 64 digits whatever the size.
		std::snprintf(buf, sizeof buf, "%02x", i < key.size() ? key[i] : 0);
		hex += buf;
	}
	return hex;
}

// Encrypts with OpenSSL's own command line tool: the reference the game's files must match.
std::string opensslEncrypt(const lang::Array<unsigned char>& key, const std::string& plain)
{
	testsupport::TempFolder dir;
	std::string in = dir.write("plain", plain);
	std::string out = dir.file("cipher");
	// With -K the tool takes the key as given, in hex, instead of deriving one from a passphrase,
	// so no salt header precedes the cipher text.
	std::string command = "openssl enc -aes-256-cbc -K " + hexKey(key) +
		" -iv 00000000000000000000000000000000 -in " + in + " -out " + out;
	if (std::system(command.c_str()) != 0)
		throw std::runtime_error("openssl failed");
	return dir.read("cipher");
}

} // namespace

TEST(Encrypt, MatchesOpenSSLOnFixedVectors)
{
	const lang::Array<unsigned char> key = testKey(32);
	for (int n : {0, 15, 16, 100})
	{
		std::string plain;
		for (int i = 0; i < n; ++i)
			plain += static_cast<char>('a' + i % 26);
		lang::Array<unsigned char> cipher;
		ASSERT_TRUE(encrypt(key, bytes(plain), cipher)) << n;
		// Padding adds 1 to 16 bytes, a whole block when the text already fills its last one: 0
		// and 15 give 16, 16 gives 32, 100 gives 112.
		EXPECT_EQ(16 * (n / 16 + 1), cipher.size()) << n;
		EXPECT_EQ(opensslEncrypt(key, plain), text(cipher)) << n;

		lang::Array<unsigned char> back;
		ASSERT_TRUE(decrypt(key, cipher, back)) << n;
		EXPECT_EQ(plain, text(back)) << n;
	}
}

TEST(Encrypt, KeysOfAnyOtherSizeAreRefusedBeforeAnyWork)
{
	// Made with a good key, so that the size of the key is all decrypt can object to below.
	lang::Array<unsigned char> cipher;
	ASSERT_TRUE(encrypt(testKey(32), bytes("settings = {}"), cipher));
	for (int size : {0, 1, 16, 31, 33, 64})
	{
		const lang::Array<unsigned char> key = testKey(size);
		for (auto crypt : {&encrypt, &decrypt})
		{
			// Filled beforehand to show that a refused call leaves its output as it was.
			lang::Array<unsigned char> out = bytes("untouched");
			std::string message;
			try
			{
				crypt(key, crypt == &encrypt ? bytes("settings = {}") : cipher, out);
			}
			catch (const lang::Exception& e)
			{
				message = e.getMessage().format().c_str();
			}
			EXPECT_EQ("The encryption key has " + std::to_string(size) + " bytes instead of 32", message) << size;
			EXPECT_EQ("untouched", text(out)) << size;
		}
	}
}

TEST(Encrypt, DecryptRejectsBadInput)
{
	const lang::Array<unsigned char> key = testKey(32);
	lang::Array<unsigned char> cipher;
	ASSERT_TRUE(encrypt(key, bytes("highscores = {1, 2, 3}"), cipher));

	lang::Array<unsigned char> damaged = cipher;
	damaged[damaged.size() - 1] ^= 0x5a; // the last block now ends in bad padding

	// One byte more than a block, so not a whole number of 16-byte blocks.
	lang::Array<unsigned char> seventeen(17);
	struct Case
	{
		const char* name;
		lang::Array<unsigned char> input;
	} cases[] = {
		{"empty", lang::Array<unsigned char>()},
		{"17 bytes", seventeen},
		{"bad padding", damaged},
	};
	for (const Case& c : cases)
	{
		lang::Array<unsigned char> out;
		EXPECT_FALSE(decrypt(key, c.input, out)) << c.name;
	}
}
