/*
 * Reads a key from its hexadecimal text, checking the length before any digit is decoded and
 * wiping the text buffer however the read ends.
 */
#include <KeyFile.h>
#include <lang/Character.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <openssl/crypto.h>
#include <cstdio>

namespace datatool
{

namespace
{

// 64 digits and a newline; one byte more tells a longer file.
const int KEY_TEXT_SIZE = KeyFile::KEY_SIZE * 2 + 1;

/** Key text leaves no copy behind on the stack. */
struct ScrubbedText
{
	unsigned char bytes[KEY_TEXT_SIZE + 1] = {};
	// Runs on a throw as well as on a normal return.
	~ScrubbedText() { OPENSSL_cleanse(bytes, sizeof(bytes)); }
};

} // namespace

lang::Array<unsigned char> KeyFile::read(const std::string& path)
{
	FILE* file = fopen(path.c_str(), "rb");
	if (!file)
		lang::throwError<lang::Exception>(lang::Format("Failed to open {0}", path.c_str()));
	ScrubbedText text;
	// Asks for 66 bytes: 64 or 65 can be valid, while 66 means the file is too long, as with a
	// line ending of two characters.
	const size_t size = fread(text.bytes, 1, sizeof(text.bytes), file);
	const bool readError = ferror(file) != 0;
	fclose(file);

	const bool newline = size == KEY_TEXT_SIZE && text.bytes[KEY_TEXT_SIZE - 1] == '\n';
	if (readError || (size != KEY_SIZE * 2 && !newline))
		lang::throwError<lang::Exception>(lang::Format("Damaged key file {0}", path.c_str()));

	lang::Array<unsigned char> key(KEY_SIZE);
	for (int i = 0; i < KEY_SIZE; ++i)
	{
		const int high = lang::Character::hexDigitValue(text.bytes[2 * i]);
		const int low = lang::Character::hexDigitValue(text.bytes[2 * i + 1]);
		if (high < 0 || low < 0)
		{
			// Clears the bytes decoded so far, since the throw abandons them.
			OPENSSL_cleanse(key.data(), KEY_SIZE);
			lang::throwError<lang::Exception>(lang::Format("Damaged key file {0}", path.c_str()));
		}
		// "3f" gives 3 << 4 | 15 = 63.
		key[i] = static_cast<unsigned char>(high << 4 | low);
	}
	return key;
}

} // datatool
