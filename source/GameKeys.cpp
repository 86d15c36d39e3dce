#include <GameKeys.h>

#include <io/AppDataOutputStream.h>
#include <io/DocumentsFolder.h>
#include <io/IOException.h>
#include <io/PathName.h>
#include <io/RegularFile.h>
#include <io/RenameWithoutReplacing.h>
#include <io/SystemReason.h>
#include <lang/Character.h>
#include <lang/Format.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const GameKeys::CONTENT_KEY_FILE = "content.key";
const char* const GameKeys::SAVE_KEY_FILE = "save.key";
const GameKeys::Calls GameKeys::SYSTEM_CALLS = {&fchmod, &io::renameWithoutReplacing, &link};

namespace
{

// 64 digits and a newline; a longer file is no key file.
const int KEY_TEXT_SIZE = GameKeys::KEY_SIZE * 2 + 1;

// Key text is wiped once used; the files are read and written unbuffered, so no copy
// stays behind in a stdio buffer either.
struct ScrubbedBuffer
{
	unsigned char bytes[KEY_TEXT_SIZE + 1];
	ScrubbedBuffer() { memset(bytes, 0, sizeof(bytes)); }
	~ScrubbedBuffer() { OPENSSL_cleanse(bytes, sizeof(bytes)); }
};

[[noreturn]] void damaged(const lang::String& path)
{
	lang::throwError<io::IOException>(lang::Format("Damaged key file {0}", path));
}

/** Reads and closes an open key file. */
lang::Array<unsigned char> readKeyFrom(FILE* file, const lang::String& path)
{
	setvbuf(file, nullptr, _IONBF, 0);
	ScrubbedBuffer text;
	// One byte more than a key file may hold shows a file that is too long.
	const int size = static_cast<int>(fread(text.bytes, 1, KEY_TEXT_SIZE + 1, file));
	const bool failed = ferror(file) != 0;
	fclose(file);
	if (failed)
		lang::throwError<io::IOException>(lang::Format("Failed to read {0}", path));
	const int digits = GameKeys::KEY_SIZE * 2;
	if (size != digits && !(size == KEY_TEXT_SIZE && text.bytes[digits] == '\n'))
		damaged(path);

	lang::Array<unsigned char> key(GameKeys::KEY_SIZE);
	for (int i = 0; i < GameKeys::KEY_SIZE; ++i)
	{
		const int high = lang::Character::hexDigitValue(text.bytes[2 * i]);
		const int low = lang::Character::hexDigitValue(text.bytes[2 * i + 1]);
		if (high < 0 || low < 0)
		{
			OPENSSL_cleanse(key.data(), key.size());
			damaged(path);
		}
		key[i] = static_cast<unsigned char>(high * 16 + low);
	}
	return key;
}

/**
 * True when the mode was set, or the file system keeps none of a file's own (FAT
 * refuses a mode it cannot hold, FUSE may not implement it): the key then has the
 * mode the file system gives every file.
 */
bool modeSetOrNotKept(int result)
{
	return result == 0 || errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP;
}

/** True for link(2)'s failure on a file system without hard links. */
bool isWithoutHardLinks(int error)
{
	return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

lang::Array<unsigned char> GameKeys::readKeyFile(const lang::String& path)
{
	FILE* file = io::openRegularFile(path.c_str());
	if (!file)
		lang::throwError<io::IOException>(lang::Format("Failed to open {0}", path));
	return readKeyFrom(file, path);
}

bool GameKeys::createKeyFile(const lang::String& path, const lang::Array<unsigned char>& key, const Calls& calls)
{
	if (key.size() != KEY_SIZE)
		lang::throwError<io::IOException>(
			lang::Format("Failed to open {0} for writing: a key is {1} bytes", path, static_cast<int>(KEY_SIZE)));

	static const char digits[] = "0123456789abcdef";
	char text[KEY_TEXT_SIZE];
	for (int i = 0; i < KEY_SIZE; ++i)
	{
		text[2 * i] = digits[key[i] >> 4];
		text[2 * i + 1] = digits[key[i] & 15];
	}
	text[KEY_SIZE * 2] = '\n';

	// The key is written whole to a private temporary file first and then moved
	// under its name, which fails when the name exists: a reader never sees half
	// a key, and a key that saves were made with is never replaced. A rename that
	// refuses to replace comes first, as a link leaves the key with a second name
	// for a moment, in which another run would not make it private. A file system
	// with neither takes the key onto a placeholder made under its name.
	const lang::String pattern = path + ".XXXXXX";
	lang::Array<char> temp(pattern.length() + 1, 0);
	memcpy(temp.data(), pattern.c_str(), pattern.length());
	const int fd = mkostemp(temp.data(), O_CLOEXEC);
	if (fd < 0)
	{
		const int error = errno;
		OPENSSL_cleanse(text, sizeof(text));
		lang::throwError<io::IOException>(
			lang::Format("Failed to open {0} for writing: {1}", path, io::systemReason(error)));
	}
	FILE* file = fdopen(fd, "wb");
	if (file)
		setvbuf(file, nullptr, _IONBF, 0);
	const bool written = file && modeSetOrNotKept(calls.changeMode(fd, S_IRUSR | S_IWUSR)) &&
		fwrite(text, 1, KEY_TEXT_SIZE, file) == static_cast<size_t>(KEY_TEXT_SIZE) && fflush(file) == 0 &&
		fsync(fd) == 0;
	// The first failure is the one to tell: the steps after it only follow from it.
	int error = written ? 0 : errno;
	OPENSSL_cleanse(text, sizeof(text));
	const bool closed = file ? fclose(file) == 0 : close(fd) == 0;
	if (!closed && error == 0)
		error = errno;
	bool moved = false;
	bool created = false;
	if (written && closed)
	{
		moved = calls.renameNoReplace(temp.data(), path.c_str()) == 0;
		created = moved;
		error = moved ? 0 : errno;
		if (io::isRenameWithoutReplacingUnsupported(error))
		{
			// A file system that cannot rename without replacing.
			created = calls.link(temp.data(), path.c_str()) == 0;
			error = created ? 0 : errno;
			if (!created && isWithoutHardLinks(error))
			{
				// Nor link, as FAT through FUSE. A reader in between finds an empty file,
				// never part of a key.
				moved = io::renameOntoPlaceholder(temp.data(), path.c_str()) == 0;
				created = moved;
				error = moved ? 0 : errno;
			}
		}
	}
	if (!moved)
		unlink(temp.data());
	if (!written || !closed || (!created && error != EEXIST))
		lang::throwError<io::IOException>(
			lang::Format("Failed to open {0} for writing: {1}", path, io::systemReason(error)));
	return created;
}

lang::Array<unsigned char> GameKeys::loadOrCreateSaveKey(const lang::String& name)
{
	lang::String path;
	if (!io::DocumentsFolder::resolve(io::AppDataOutputStream::getRootPath(), name, &path))
		lang::throwError<io::IOException>(lang::Format("Failed to open {0}", path));

	// The name itself, not what it leads to: only a name that is the file, and
	// nothing at all, tell the game it may change the file or make a new one.
	struct stat named;
	if (lstat(path.c_str(), &named) != 0)
	{
		if (errno != ENOENT)
			lang::throwError<io::IOException>(lang::Format("Failed to open {0}", path));
		lang::Array<unsigned char> key(KEY_SIZE);
		if (RAND_bytes(key.data(), KEY_SIZE) != 1)
			lang::throwError<io::IOException>(lang::Format("No random source to make {0}", path));
		const bool created = createKeyFile(path, key);
		OPENSSL_cleanse(key.data(), key.size());
		// Another run may have made the key meanwhile; either way the file holds the key.
		(void)created;
		if (lstat(path.c_str(), &named) != 0)
			lang::throwError<io::IOException>(lang::Format("Failed to open {0}", path));
	}

	// Wherever the name leads, a regular file there holds the saves' key: a
	// backup that hard-links the folder, a restore under another user id or a
	// link the player made must not cost the player every save.
	FILE* file = io::openRegularFile(path.c_str());
	if (!file)
	{
		// A link to nothing gets no key at its target: the game makes keys only under its own name.
		if (errno == ENOENT && S_ISLNK(named.st_mode))
			lang::throwError<io::IOException>(lang::Format("Key file {0} is a link to a file that does not exist", path));
		lang::throwError<io::IOException>(lang::Format("Failed to open {0}", path));
	}
	// Its mode is changed only when the file is plainly the game's own: the very
	// file the name is (no link, nor one swapped in since the lstat), with no
	// other name and of this user. Anyone else's file keeps the mode they gave it.
	struct stat st;
	const bool own = !S_ISLNK(named.st_mode) && fstat(fileno(file), &st) == 0 && st.st_dev == named.st_dev &&
		st.st_ino == named.st_ino && st.st_nlink == 1 && st.st_uid == geteuid();
	// Readable by the user alone, also when someone widened it.
	if (own && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
		fchmod(fileno(file), st.st_mode & S_IRWXU);
	return readKeyFrom(file, path);
}

GameKeys GameKeys::load(framework::OSInterface* os)
{
	GameKeys keys;
	keys.contentKey = readKeyFile(contentKeyPath(os));
	keys.saveKey = loadOrCreateSaveKey(SAVE_KEY_FILE);
	return keys;
}
