/*
 * Checks the documents folder streams against real files in temporary folders: how a name joins
 * the root, which names and kinds of file are refused and with what exception and text, and that a
 * save replaces a file as a whole. The fixture sets the static roots of both streams before each
 * of its tests and clears them afterwards, as they would otherwise carry over into the next test.
 * The later tests call DocumentsFolder directly to resolve paths, find the default folder and make
 * folders. Some of them change the environment or the user they act as, and put it back before
 * they end.
 */
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/DocumentsFolder.h>
#include <io/FileNotFoundException.h>
#include <io/IOException.h>

#include <io/FileInputStream.h>
#include <support/Fifo.h>
#include <support/FilesOfAnotherUser.h>
#include <support/TempFolder.h>

#include "IoTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using io::InputStream;

namespace
{

/** A documents folder set as both roots for the test's duration. */
class DocumentsFolderStreams : public ::testing::Test
{
protected:
	void SetUp() override
	{
		io::AppDataInputStream::setRootPath(m_dir.path().c_str());
		io::AppDataOutputStream::setRootPath(m_dir.path().c_str());
	}

	void TearDown() override
	{
		io::AppDataInputStream::setRootPath("");
		io::AppDataOutputStream::setRootPath("");
	}

	testsupport::TempFolder m_dir;
};

void save(const char* name, const std::string& bytes)
{
	io::AppDataOutputStream out(name);
	out.write(bytes.data(), static_cast<int>(bytes.size()));
	out.close();
}

} // namespace

TEST_F(DocumentsFolderStreams, WritesAndReadsUnderTheRoot)
{
	{
		// There is no close() here: leaving the block has to be enough to put the file in place,
		// so it is read only after the block.
		io::AppDataOutputStream out("settings.lua");
		EXPECT_STREQ(out.toString().c_str(), m_dir.file("settings.lua").c_str());
		out.write("x = 1", 5);
	}
	EXPECT_EQ(m_dir.read("settings.lua"), "x = 1");

	io::AppDataInputStream in("settings.lua");
	EXPECT_STREQ(in.toString().c_str(), m_dir.file("settings.lua").c_str());
	EXPECT_EQ(in.available(), 5);
	// Zeroed so that the 5 bytes read are followed by a terminator, which EXPECT_STREQ needs.
	char buf[16] = {};
	EXPECT_EQ(in.read(buf, 16), 5);
	EXPECT_STREQ(buf, "x = 1");
}

TEST_F(DocumentsFolderStreams, RootEndingInSeparatorIsNotDoubled)
{
	// Both the root's trailing slash and the name's leading "./" have to disappear, leaving one
	// separator before b.lua.
	io::AppDataOutputStream::setRootPath((m_dir.path() + "/").c_str());
	io::AppDataOutputStream out("./b.lua");
	EXPECT_STREQ(out.toString().c_str(), m_dir.file("b.lua").c_str());
}

TEST_F(DocumentsFolderStreams, NamesThatLeaveTheFolderAreRefused)
{
	m_dir.write("inside/ok.lua", "ok");
	// A backslash counts as a separator too. In "a/../../x.lua" the first ".." only undoes "a" and
	// the second climbs above the root; "inside/.." stays within it but names the root itself, not
	// a file.
	const char* const names[] = {
		"", "/etc/passwd", "\\a.lua", "..", "../x.lua", "a/../../x.lua", "a\\..\\..\\x.lua", "inside/..",
	};
	for (const char* name : names)
	{
		// The message shows the root and the name joined as given, not resolved, so "/etc/passwd"
		// appears after the root with two slashes.
		const std::string joined = m_dir.path() + "/" + name;
		EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { io::AppDataInputStream in(name); }),
			"Failed to open " + joined) << name;
		EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { io::AppDataOutputStream out(name); }),
			"Failed to open " + joined + " for writing") << name;
	}
	// The count is still what the single write above made, so no refused save left anything in the
	// folder.
	EXPECT_EQ(m_dir.entryCount(), 1);

	io::AppDataInputStream in("./inside/./ok.lua");
	EXPECT_EQ(in.available(), 2);
}

TEST_F(DocumentsFolderStreams, MissingFileFailsWithItsFullPath)
{
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { io::AppDataInputStream in("highscores.lua"); }),
		"Failed to open " + m_dir.file("highscores.lua"));

	// The name alone has 140 characters, so the last 124 of the full path, which are all the
	// message keeps, are all 'h'.
	const std::string longName(140, 'h');
	const std::string full = m_dir.file(longName);
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { io::AppDataInputStream in(longName.c_str()); }),
		"Failed to open ... " + full.substr(full.size() - 124));

	// Opening for writing does not make the missing folder "no"; it fails, with " for writing"
	// added to the text.
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { io::AppDataOutputStream out("no/folder.lua"); }),
		"Failed to open " + m_dir.file("no/folder.lua") + " for writing");
}

TEST_F(DocumentsFolderStreams, OnlyAFileThatIsNotThereIsNotFound)
{
	// A caller starts afresh on io::FileNotFoundException alone: a file that is
	// there but cannot be opened must not look like no file.
	m_dir.write("folder/.keep", "");
	ASSERT_EQ(0, symlink("loop", m_dir.file("loop").c_str()));
	// Handlers are tried in order, so the not-found type has to come before the general one for
	// the two to be told apart. The result is a std::string, so the comparisons below are of text
	// and not of pointers.
	const auto failure = [](const std::function<void()>& open) -> std::string {
		try
		{
			open();
		}
		catch (const io::FileNotFoundException&)
		{
			return "not found";
		}
		catch (const io::IOException&)
		{
			return "other";
		}
		return "nothing";
	};
	// "loop" is a link to itself: the entry exists but can never be followed to a file. The last
	// case is where the streams differ: the documents stream refuses the name for leaving the
	// root, while the file stream takes the path as it is and finds nothing there.
	const struct
	{
		const char* name;
		const char* documents;
		const char* file;
	} cases[] = {
		{"absent.lua", "not found", "not found"},
		{"folder", "other", "other"},
		{"loop", "other", "other"},
		{"absent/x.lua", "not found", "not found"},
		{"../outside.lua", "other", "not found"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.documents, failure([&] { io::AppDataInputStream in(c.name); }));
		EXPECT_EQ(c.file, failure([&] { io::FileInputStream in((m_dir.path() + "/" + c.name).c_str()); }));
	}
	// A documents file that cannot be created is reported as an io::IOException only.
	EXPECT_EQ("other", failure([] { io::AppDataOutputStream out("absent/x.lua"); }));
}

TEST_F(DocumentsFolderStreams, AnythingButARegularFileIsRefusedWithoutWaiting)
{
	// A FIFO in a save's place would make a plain open wait for a writer forever.
	ASSERT_TRUE(testsupport::makeFifo(m_dir.file("settings.lua")));
	m_dir.write("folder/.keep", "");
	const struct
	{
		const char* name;
		std::function<void()> open;
	} cases[] = {
		{"documents stream on a FIFO", [] { io::AppDataInputStream in("settings.lua"); }},
		{"file stream on a FIFO", [&] { io::FileInputStream in(m_dir.file("settings.lua").c_str()); }},
		{"documents stream on a folder", [] { io::AppDataInputStream in("folder"); }},
		{"file stream on a device", [] { io::FileInputStream in("/dev/zero"); }},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::string message;
		// The FIFO is handed over for every case, even those that open the folder or the device.
		// The message is filled inside the callback, so it can be read only once the call is over.
		EXPECT_TRUE(testsupport::returnsWithoutAWriter(m_dir.file("settings.lua"),
			[&] { message = iotest::thrownMessage<io::IOException>(c.open); }));
		// A find() result of 0 means the text begins with these words. An open that succeeds
		// yields "<nothing thrown>" and so fails here.
		EXPECT_EQ(0u, message.find("Failed to open ")) << message;
	}
}

TEST_F(DocumentsFolderStreams, OverLongNamesRaiseThePathTexts)
{
	// At 260 characters the name is refused with a text of its own, which quotes root and name in
	// full; the 140-character name above still got the ordinary message with its path cut.
	const std::string name(260, 'n');
	const std::string message = iotest::thrownMessage<io::IOException>([&] { io::AppDataInputStream in(name.c_str()); });
	EXPECT_EQ(message, "Too long path name: \"" + m_dir.path() + "\" and \"" + name + "\"");
}

TEST_F(DocumentsFolderStreams, SeekSkipAndAvailable)
{
	save("data.bin", std::string(300, 'd'));
	io::AppDataInputStream in("data.bin");
	// Only 300 bytes are there, so the skip stops at the end and returns what it really passed
	// over.
	EXPECT_EQ(in.skip(1000), 300);
	EXPECT_TRUE(in.seek(0, InputStream::SEEKMODE_BEGIN));
	EXPECT_TRUE(in.seek(0, InputStream::SEEKMODE_END));
	EXPECT_EQ(in.available(), 0);
	// An unknown mode, a target past the end and one before the start are all refused, and the
	// position stays put: from 300, a move of -301 would land on -1. A move of -300 lands exactly
	// on 0 and is allowed.
	EXPECT_FALSE(in.seek(0, static_cast<InputStream::SeekMode>(3)));
	EXPECT_FALSE(in.seek(1, InputStream::SEEKMODE_END));
	EXPECT_FALSE(in.seek(-301, InputStream::SEEKMODE_CURRENT));
	EXPECT_EQ(in.available(), 0);
	EXPECT_TRUE(in.seek(-300, InputStream::SEEKMODE_CURRENT));
	EXPECT_EQ(in.available(), 300);
}

TEST_F(DocumentsFolderStreams, SavingReplacesTheWholeFile)
{
	save("highscores.lua", std::string(100, 'o'));
	// The second save is shorter on purpose: written over the old bytes without truncating, it
	// would read "new" followed by 97 'o's.
	save("highscores.lua", "new");
	EXPECT_EQ(m_dir.read("highscores.lua"), "new");
	EXPECT_EQ(m_dir.entryCount(), 1);
}

TEST_F(DocumentsFolderStreams, InterruptedSaveKeepsTheOldSettings)
{
	save("settings.lua", "volume = 5");
	try
	{
		io::AppDataOutputStream out("settings.lua");
		out.write("volu", 4);
		// Bytes already written must not show under the real name while the stream is still open.
		EXPECT_EQ(m_dir.read("settings.lua"), "volume = 5");
		// The exception destroys the stream by unwinding, and that must drop the save, whereas the
		// plain end of a block in WritesAndReadsUnderTheRoot keeps it. The destructor has to tell
		// the two apart.
		throw std::runtime_error("power lost");
	}
	catch (const std::runtime_error&)
	{
	}
	EXPECT_EQ(m_dir.read("settings.lua"), "volume = 5");
	// One entry means that the unfinished data is gone as well, not left under another name.
	EXPECT_EQ(m_dir.entryCount(), 1);
}

TEST(AppDataStreams, EmptyRootUsesTheWorkingDirectory)
{
	io::AppDataOutputStream::setRootPath("");
	lang::String path;
	// An empty root adds no separator either: "/levels/x.lua" would point at the top of the file
	// system. The rules for names hold as before, so absolute and climbing ones are still refused.
	EXPECT_TRUE(io::DocumentsFolder::resolve("", "levels/x.lua", &path));
	EXPECT_STREQ(path.c_str(), "levels/x.lua");
	EXPECT_FALSE(io::DocumentsFolder::resolve("", "/x.lua", &path));
	EXPECT_FALSE(io::DocumentsFolder::resolve("", "a/../../x.lua", &path));
}

TEST(DocumentsFolder, DefaultFolderFollowsXdgDataHomeAndIsCreated)
{
	testsupport::TempFolder dir;
	// The values are copied because setenv and unsetenv may invalidate what getenv returned.
	// Afterwards the pointers serve only to tell a variable that was unset from one that was
	// empty.
	const char* oldXdg = getenv("XDG_DATA_HOME");
	const std::string savedXdg = oldXdg ? oldXdg : "";
	const char* oldHome = getenv("HOME");
	const std::string savedHome = oldHome ? oldHome : "";

	struct Case
	{
		const char* xdg; // null: unset; otherwise relative to the temp folder unless it starts with '!'
		std::string expected;
	};
	const Case cases[] = {
		{"xdg", dir.file("xdg/zogame/")},
		{nullptr, dir.file("home/.local/share/zogame/")},
		// a relative XDG_DATA_HOME is invalid and ignored
		{"!relative/data", dir.file("home/.local/share/zogame/")},
	};
	// Points the fallback into the temporary folder, so that the cases without a usable
	// XDG_DATA_HOME do not create folders in the real home.
	setenv("HOME", dir.file("home").c_str(), 1);
	for (const Case& c : cases)
	{
		if (!c.xdg)
			unsetenv("XDG_DATA_HOME");
		else if (c.xdg[0] == '!')
			setenv("XDG_DATA_HOME", c.xdg + 1, 1);
		else
			setenv("XDG_DATA_HOME", dir.file(c.xdg).c_str(), 1);
		EXPECT_STREQ(io::DocumentsFolder::getDefaultPath("zogame").c_str(), c.expected.c_str());
		struct stat st;
		// The third case expects the folder that the second has already made, so it shows which
		// folder is chosen, not that it is created.
		EXPECT_TRUE(stat(c.expected.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << c.expected;
	}
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([] { io::DocumentsFolder::getDefaultPath("../evil"); }),
		"Invalid program name \"../evil\"");

	// The checks above are EXPECTs, which carry on after a mismatch; a failed ASSERT would return
	// before this point and leave the changed environment to later tests.
	if (oldXdg)
		setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
	else
		unsetenv("XDG_DATA_HOME");
	if (oldHome)
		setenv("HOME", savedHome.c_str(), 1);
	else
		unsetenv("HOME");
}

// A folder is made with every missing folder above it; one that cannot be made is
// refused by the folder and the system's reason, a file in its way by its name.
TEST(DocumentsFolder, AFolderIsMadeWithItsParentsOrRefusedWithItsReason)
{
	testsupport::TempFolder dir;
	dir.write("file", "x");
	ASSERT_EQ(0, mkdir(dir.file("locked").c_str(), 0755));
	struct Case
	{
		const char* name;
		std::string folder;
		std::string failure; // empty: the folder is made
	};
	// A refusal names the folder that was asked for, even when a parent is what failed: for
	// "locked/docs/alice" the step that is denied is making "locked/docs".
	const Case cases[] = {
		{"new", dir.file("docs"), ""},
		{"nested new", dir.file("saves/alice/profile"), ""},
		{"with a slash after it", dir.file("slashed/one/"), ""},
		{"already there", dir.path(), ""},
		{"a file in its place", dir.file("file"), "Documents folder \"" + dir.file("file") + "\" is not a folder"},
		{"a file in its way", dir.file("file/alice"),
			"Documents folder \"" + dir.file("file/alice") + "\" cannot be made: \"" + dir.file("file") +
				"\" is not a folder"},
		{"a parent the user cannot write to", dir.file("locked/docs/alice"),
			"Documents folder \"" + dir.file("locked/docs/alice") + "\" cannot be made: Permission denied"},
	};
	// Root writes into any folder: its thread makes folders as nobody, who may pass
	// through the temporary folder but not write into the locked one.
	std::unique_ptr<testsupport::FilesOfAnotherUser> other;
	if (geteuid() == 0)
	{
		// The cases that succeed make their folders directly in the temporary folder, so nobody
		// needs to write there and not merely pass through.
		ASSERT_EQ(0, chmod(dir.path().c_str(), 0777));
		other.reset(new testsupport::FilesOfAnotherUser(testsupport::NOBODY));
		ASSERT_TRUE(other->isTaken());
	}
	else
	{
		// Here the test's own user owns the folder and could write to it under 0755, so the write
		// bits are removed. In the branch above, 0755 on root's folder already keeps nobody out.
		ASSERT_EQ(0, chmod(dir.file("locked").c_str(), 0555));
	}
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string failure =
			iotest::thrownMessage<io::IOException>([&c] { io::DocumentsFolder::make(c.folder.c_str()); });
		EXPECT_EQ(c.failure.empty() ? "<nothing thrown>" : c.failure, failure);
		struct stat st;
		// stat alone is not enough: for the case with a file in the folder's place it succeeds,
		// and only S_ISDIR tells the two apart.
		const bool isFolder = stat(c.folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
		EXPECT_EQ(c.failure.empty(), isFolder);
	}
	other.reset();
	struct stat made;
	ASSERT_EQ(0, stat(dir.file("saves/alice").c_str(), &made));
	// "saves/alice" was made only as a parent of "profile", so this shows that the folders made on
	// the way are private to their owner too. The mask drops the file type bits from st_mode.
	EXPECT_EQ(0700u, made.st_mode & 0777u);
}

// A folder that is there but takes no file is refused as one that cannot be made is, by
// the folder and the system's reason; the file that tried it is not left behind.
TEST(DocumentsFolder, AFolderThatCannotBeWrittenIsRefusedWithItsReason)
{
	testsupport::TempFolder dir;
	ASSERT_EQ(0, mkdir(dir.file("open").c_str(), 0777));
	// The umask trims the mode given to mkdir, for example 0777 to 0755 under 022, and nobody
	// could not write there; chmod sets the full mode regardless.
	ASSERT_EQ(0, chmod(dir.file("open").c_str(), 0777));
	ASSERT_EQ(0, mkdir(dir.file("read-only").c_str(), 0555));
	struct Case
	{
		const char* name;
		std::string folder;
		std::string failure; // empty: the folder is taken
	};
	const Case cases[] = {
		{"a folder the user may write to", dir.file("open"), ""},
		{"a folder whose mode forbids writing", dir.file("read-only"),
			"Documents folder \"" + dir.file("read-only") + "\" cannot be written: Permission denied"},
	};
	// Root writes into any folder: its thread works as nobody, who may pass through the
	// temporary folder.
	ASSERT_EQ(0, chmod(dir.path().c_str(), 0755));
	std::unique_ptr<testsupport::FilesOfAnotherUser> other;
	if (geteuid() == 0)
	{
		other.reset(new testsupport::FilesOfAnotherUser(testsupport::NOBODY));
		ASSERT_TRUE(other->isTaken());
	}
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string failure =
			iotest::thrownMessage<io::IOException>([&c] { io::DocumentsFolder::make(c.folder.c_str()); });
		// Both folders exist beforehand, so the message alone decides here, with no check that a
		// folder was made.
		EXPECT_EQ(c.failure.empty() ? "<nothing thrown>" : c.failure, failure);
	}
	other.reset();
	EXPECT_TRUE(std::filesystem::is_empty(dir.file("open"))) << "the write check left a file";
}
