/*
 * Checks the file streams on real files: reading plain files and bundle members, and replacing a
 * file on save. Reads go through one class whether the name is a plain file or a member inside a
 * container, so both are held to the same seek and skip limits. Saves must leave either the
 * previous file or the complete new one, and no temporary file, which the tests provoke with
 * exceptions, a file-size limit and a rename that cannot succeed. The installed bundle and the
 * documents-folder roots are static, so tests that change them put them back.
 */
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/FileNotFoundException.h>
#include <io/FileOutputStream.h>
#include <io/IOException.h>
#include <io/DataCorruptedException.h>
#include <lang/Ptr.h>

#include <support/BundleWriter.h>
#include <support/TempFolder.h>

#include "IoTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <signal.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <string>

using io::InputStream;

namespace
{

std::string readAll(InputStream& in)
{
	// available() is taken at the current position, so this returns what is left, not necessarily
	// the whole file.
	std::string s(static_cast<size_t>(in.available()), '\0');
	const int n = in.read(&s[0], static_cast<int>(s.size()));
	// Trims to what was really read, so a short read shows as a shorter string and not as trailing
	// zeroes.
	s.resize(static_cast<size_t>(n));
	return s;
}

std::string pattern(int n, int seed)
{
	std::string s;
	// A step of 7 visits all 26 letters before repeating, so data read from a wrong offset differs
	// unless the error is a multiple of 26. With seed 3 the text starts with 'd', then 'k'.
	for (int i = 0; i < n; ++i)
		s += static_cast<char>('a' + (i * 7 + seed) % 26);
	return s;
}

/** A container with a 100-byte member at offset 5000, installed as the bundle. */
class BundleMemberStream : public ::testing::Test
{
protected:
	// Order matters: containers and index are written first, then parsed, and the bundle is
	// installed last. The member under test has neighbours on both sides, 5000 bytes before and 50
	// after, so a read that strays outside it returns bytes instead of failing.
	void SetUp() override
	{
		m_member = pattern(100, 3);
		m_writer.add("c.pak", "m.bin", pattern(5000, 1));
		m_writer.add("c.pak", "img/m.dat", m_member);
		m_writer.add("c.pak", "tail.bin", pattern(50, 9));
		m_writer.write(m_dir.path(), "bundleIndex.idx");
		m_bundle = new io::FileBundle;
		m_bundle->parseIndex(m_dir.file("bundleIndex.idx").c_str(), (m_dir.path() + "/").c_str());
		io::FileInputStream::sm_fileBundle = m_bundle;
	}

	// The pointer is static and would otherwise carry this bundle into later tests.
	void TearDown() override { io::FileInputStream::sm_fileBundle = nullptr; }

	lang::String name() const { return m_dir.file("img/m.dat").c_str(); }

	testsupport::TempFolder m_dir;
	testsupport::BundleWriter m_writer;
	// The reference that keeps the bundle alive while it is installed; the static pointer does not
	// count as one.
	lang::Ptr<io::FileBundle> m_bundle;
	std::string m_member;
};

} // namespace

TEST_F(BundleMemberStream, ReadsOnlyTheMemberBytes)
{
	io::FileInputStream in(name());
	EXPECT_EQ(in.available(), 100);
	std::string buf(1000, '\0');
	// The container holds 150 bytes from this offset on, so a read bounded only by the end of the
	// file would return 150.
	ASSERT_EQ(in.read(&buf[0], 1000), 100);
	EXPECT_EQ(buf.substr(0, 100), m_member);
	EXPECT_EQ(in.read(&buf[0], 1000), 0);
	EXPECT_EQ(in.available(), 0);
	// The stream goes by the member's name; the container does not show.
	EXPECT_STREQ(in.toString().c_str(), name().c_str());
}

TEST_F(BundleMemberStream, SeekAndSkipStayInsideTheMember)
{
	struct Case
	{
		int offset;
		int mode;
		bool result;
		int available;
		// The byte that the next read must deliver, or 0 when the position is at the end and
		// nothing is read.
		char next;
	};
	// Each case starts at 20 of 100, so 5 from the current position gives 25 and leaves 75. The
	// refused offsets would mostly hit real bytes of the container: 21 back from here is the last
	// byte of the member before, and 101 lies in the one after.
	const Case cases[] = {
		{10, InputStream::SEEKMODE_BEGIN, true, 90, m_member[10]},
		{-10, InputStream::SEEKMODE_END, true, 10, m_member[90]},
		{5, InputStream::SEEKMODE_CURRENT, true, 75, m_member[25]},
		{0, InputStream::SEEKMODE_END, true, 0, 0},
		// refused: nothing moves
		{-1, InputStream::SEEKMODE_BEGIN, false, 80, m_member[20]},
		{101, InputStream::SEEKMODE_BEGIN, false, 80, m_member[20]},
		{1, InputStream::SEEKMODE_END, false, 80, m_member[20]},
		{-21, InputStream::SEEKMODE_CURRENT, false, 80, m_member[20]},
		{0, 3, false, 80, m_member[20]},
	};
	for (const Case& c : cases)
	{
		io::FileInputStream in(name());
		ASSERT_EQ(in.skip(20), 20);
		EXPECT_EQ(in.seek(c.offset, static_cast<InputStream::SeekMode>(c.mode)), c.result) << c.offset << " mode " << c.mode;
		EXPECT_EQ(in.available(), c.available) << c.offset << " mode " << c.mode;
		char b = 0;
		// Reading a byte proves that the real file position agrees with the count from
		// available().
		EXPECT_EQ(in.read(&b, 1), c.available > 0 ? 1 : 0);
		EXPECT_EQ(b, c.next) << c.offset << " mode " << c.mode;
	}

	io::FileInputStream in(name());
	in.skip(30);
	EXPECT_EQ(in.skip(1000), 70);
	EXPECT_EQ(in.skip(1), 0);
}

TEST_F(BundleMemberStream, MemberAtOffsetZeroAndUnlistedNames)
{
	io::FileInputStream first(m_dir.file("m.bin").c_str());
	EXPECT_EQ(readAll(first), pattern(5000, 1));

	// A name the index lacks opens the plain file, even with a bundle installed.
	m_dir.write("plain.txt", "plain bytes");
	io::FileInputStream plain(m_dir.file("plain.txt").c_str());
	EXPECT_EQ(readAll(plain), "plain bytes");
}

TEST_F(BundleMemberStream, MemberReachingBeyondItsContainerIsCorrupt)
{
	// The container is 5000 + 100 + 50 = 5150 bytes long. This range ends at 5200 and is refused,
	// though not by addFile: the check happens when the member is opened.
	m_bundle->addFile(m_dir.file("late.bin").c_str(), m_dir.file("c.pak").c_str(), 5100, 100);
	EXPECT_EQ(iotest::thrownMessage<io::DataCorruptedException>([&] { io::FileInputStream in(m_dir.file("late.bin").c_str()); }),
		"FileBundle corrupted");
	// Ends exactly at 5150, which is allowed, and covers the same bytes as tail.bin.
	m_bundle->addFile(m_dir.file("edge.bin").c_str(), m_dir.file("c.pak").c_str(), 5100, 50);
	io::FileInputStream edge(m_dir.file("edge.bin").c_str());
	EXPECT_EQ(readAll(edge), pattern(50, 9));
}

TEST_F(BundleMemberStream, ReleasedBundleUninstallsItself)
{
	// The fixture holds the only reference, so this destroys the bundle, which must clear the
	// static pointer on its way out. Otherwise the next open would follow a dangling pointer.
	m_bundle = nullptr;
	EXPECT_EQ(io::FileInputStream::sm_fileBundle, nullptr);
}

TEST(FileInputStream, ReadsPlainFiles)
{
	testsupport::TempFolder dir;
	dir.write("empty", "");
	io::FileInputStream empty(dir.file("empty").c_str());
	char b;
	EXPECT_EQ(empty.available(), 0);
	EXPECT_EQ(empty.read(&b, 1), 0);

	dir.write("f", pattern(300, 0));
	io::FileInputStream in(dir.file("f").c_str());
	EXPECT_EQ(in.available(), 300);
	EXPECT_EQ(in.skip(100), 100);
	// Moves to 290 of 300. The two refused seeks that follow must leave it there, which the
	// repeated check for 10 confirms.
	EXPECT_TRUE(in.seek(-10, InputStream::SEEKMODE_END));
	EXPECT_EQ(in.available(), 10);
	EXPECT_FALSE(in.seek(1, InputStream::SEEKMODE_END));
	EXPECT_FALSE(in.seek(-1, InputStream::SEEKMODE_BEGIN));
	EXPECT_EQ(in.available(), 10);
	EXPECT_EQ(in.skip(1000), 10);
	// Rewinding has to work after the end was reached, and the whole file must then be readable
	// again.
	EXPECT_TRUE(in.seek(0, InputStream::SEEKMODE_BEGIN));
	EXPECT_EQ(readAll(in), pattern(300, 0));
}

TEST(FileInputStream, OpenFailureNamesTheFileShortenedTo128Bytes)
{
	testsupport::TempFolder dir;
	const std::string base = dir.path() + "/";
	// Pads the path to exactly 128 characters. The folder's own path must be shorter than that,
	// since the unsigned subtraction would wrap.
	const std::string name128 = base + std::string(128 - base.size(), 'x');
	const std::string name129 = base + std::string(129 - base.size(), 'y');
	struct Case
	{
		std::string name;
		std::string message;
	};
	// At 129 characters the first five give way to the four of "... ", so the shown name is 4 +
	// 124 = 128 long. The last case is a folder: Linux lets one be opened for reading, so a
	// successful open alone does not prove that there is a file.
	const Case cases[] = {
		{name128, "Failed to open " + name128},
		{name129, "Failed to open ... " + name129.substr(5)},
		{dir.path(), "Failed to open " + dir.path()},
	};
	for (const Case& c : cases)
		EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { io::FileInputStream in(c.name.c_str()); }), c.message);
}

TEST(FileInputStream, ReadErrorsNameTheStreamAndTheCount)
{
	// Reading a process's own memory file at offset 0 fails with an I/O
	// error, as a failing disk would: the page at address 0 is never mapped.
	struct stat st;
	if (stat("/proc/self/mem", &st) != 0)
		GTEST_SKIP() << "no /proc";
	// The root is shared by all documents-folder streams in the process, so it is saved here and
	// restored after the loop.
	const lang::String savedRoot = io::AppDataInputStream::getRootPath();
	// With this root, "mem" names the same file as the full path in the other case, so one
	// expected message fits both.
	io::AppDataInputStream::setRootPath("/proc/self");
	struct Case
	{
		const char* kind;
		std::function<InputStream*()> open;
	};
	const Case cases[] = {
		{"file", [] { return new io::FileInputStream("/proc/self/mem"); }},
		{"documents folder", [] { return new io::AppDataInputStream("mem"); }},
	};
	for (const Case& c : cases)
	{
		// Takes charge of the stream that open() created, so it is released at the end of each
		// round.
		lang::Ptr<InputStream> in(c.open());
		char buf[16];
		EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { in->read(buf, sizeof(buf)); }),
			"Failed to read 16 bytes from /proc/self/mem") << c.kind;
	}
	io::AppDataInputStream::setRootPath(savedRoot);
}

TEST(FileOutputStream, ReplacesTheFileWhenClosed)
{
	testsupport::TempFolder dir;
	// Longer than the new text, so writing over the old file in place would leave a tail behind.
	dir.write("save.txt", "old contents that are longer");
	{
		io::FileOutputStream out(dir.file("save.txt").c_str());
		out.write("new", 3);
		// Until the stream closes, the old file is what a reader sees.
		EXPECT_EQ(dir.read("save.txt"), "old contents that are longer");
		out.close();
		EXPECT_EQ(dir.read("save.txt"), "new");
		// Closing twice must do no harm; the destructor then finds the stream closed already.
		out.close();
	}
	{
		io::FileOutputStream out(dir.file("second.txt").c_str());
		// No close() here: leaving the scope normally has to complete the save.
		out.write("by destructor", 13);
		EXPECT_STREQ(out.toString().c_str(), dir.file("second.txt").c_str());
	}
	EXPECT_EQ(dir.read("second.txt"), "by destructor");
	// Just the two saved files; a leftover temporary file would make it three.
	EXPECT_EQ(dir.entryCount(), 2);
}

TEST(FileOutputStream, InterruptedSaveKeepsThePreviousFile)
{
	testsupport::TempFolder dir;
	dir.write("scores.lua", "previous");
	try
	{
		// Declared inside the try block, so its destructor runs while the exception unwinds. It
		// must then drop the half-written data, although the same destructor completes the save
		// when a scope ends normally.
		io::FileOutputStream out(dir.file("scores.lua").c_str());
		out.write("half of the new", 15);
		throw std::runtime_error("interrupted");
	}
	catch (const std::runtime_error&)
	{
	}
	EXPECT_EQ(dir.read("scores.lua"), "previous");
	EXPECT_EQ(dir.entryCount(), 1);
}

TEST(FileOutputStream, MissingFolderThrowsFileNotFound)
{
	testsupport::TempFolder dir;
	const std::string name = dir.file("no/such/file.txt");
	// The failure comes from the constructor, before there is any data to lose, and has its own
	// exception type.
	EXPECT_EQ(iotest::thrownMessage<io::FileNotFoundException>([&] { io::FileOutputStream out(name.c_str()); }),
		"Failed to open " + name + " for writing");
}

TEST(FileOutputStream, FailedWriteOrFlushRaisesAndKeepsThePreviousFile)
{
	// A file-size limit makes the disk "full" for this process alone.
	struct Case
	{
		// Both sizes exceed the 1024-byte limit set below; they differ in which call notices it,
		// close() or write().
		int bytes;
		const char* message; // followed by the file name
	};
	const Case cases[] = {
		// small enough to stay in the stream buffer until close() flushes it
		{2000, "Failed to save "},
		{65536, "Failed to write 65536 bytes to "},
	};
	// Both savers replace the file the same way: the plain file stream and
	// the documents-folder stream.
	struct Saver
	{
		const char* kind;
		std::function<void(const std::string& path, const std::string& data)> save;
	};
	const Saver savers[] = {
		{"file", [](const std::string& path, const std::string& data) {
			io::FileOutputStream out(path.c_str());
			out.write(data.data(), static_cast<int>(data.size()));
			out.close();
		}},
		{"documents folder", [](const std::string& path, const std::string& data) {
			io::AppDataOutputStream out("big.dat");
			// Confirms that root and name join to the path the test checks afterwards.
			EXPECT_STREQ(out.toString().c_str(), path.c_str());
			out.write(data.data(), static_cast<int>(data.size()));
			out.close();
		}},
	};
	for (const Saver& saver : savers)
	for (const Case& c : cases)
	{
		// A fresh folder for each of the four combinations, so no result depends on an earlier
		// failure.
		testsupport::TempFolder dir;
		dir.write("big.dat", "previous");
		const std::string name = dir.file("big.dat");
		const lang::String savedRoot = io::AppDataOutputStream::getRootPath();
		io::AppDataOutputStream::setRootPath(dir.path().c_str());

		struct rlimit saved;
		ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
		// Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
		// ignored, the write fails with an error instead, and that is what the stream has to
		// report.
		void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
		struct rlimit small = saved;
		// Lowers just the soft limit: a process may raise that again up to the hard one, while a
		// lowered hard limit could not be undone without privileges.
		small.rlim_cur = 1024;
		ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

		// The exception is caught in here, so the lines that restore limit, handler and root are
		// still reached.
		const std::string message = iotest::thrownMessage<io::IOException>([&] {
			saver.save(name, std::string(static_cast<size_t>(c.bytes), 'z'));
		});

		// Restored ahead of the checks, so that a report written to a file is not cut off by the
		// limit.
		setrlimit(RLIMIT_FSIZE, &saved);
		signal(SIGXFSZ, savedHandler);
		io::AppDataOutputStream::setRootPath(savedRoot);

		EXPECT_EQ(message, c.message + name) << saver.kind << " " << c.bytes;
		EXPECT_EQ(dir.read("big.dat"), "previous") << saver.kind << " " << c.bytes;
		// One entry means that the temporary file was removed after the failure.
		EXPECT_EQ(dir.entryCount(), 1) << saver.kind << " " << c.bytes;
	}
}

TEST(FileOutputStream, FailedRenameRaisesAndLeavesNoTemporaryFile)
{
	// rename(2) cannot put a file over a folder, not even as root: the save
	// fails at its very last step, after every byte was written and synced.
	struct Saver
	{
		const char* kind;
		std::function<void(const std::string& path)> save;
		// Null where no exception may come out, as in the destructor case.
		const char* message; // followed by the file name
	};
	const Saver savers[] = {
		{"file", [](const std::string& path) {
			io::FileOutputStream out(path.c_str());
			out.write("new", 3);
			out.close();
		}, "Failed to save "},
		{"documents folder", [](const std::string& path) {
			io::AppDataOutputStream out("save.dat");
			EXPECT_STREQ(out.toString().c_str(), path.c_str());
			out.write("new", 3);
			out.close();
		}, "Failed to save "},
		// A destructor cannot throw; it must still clean up after itself.
		{"file closed by destructor", [](const std::string& path) {
			io::FileOutputStream out(path.c_str());
			out.write("new", 3);
		}, nullptr},
	};
	for (const Saver& saver : savers)
	{
		testsupport::TempFolder dir;
		// Makes the target name a folder with a file in it, so the rename cannot replace it.
		dir.write("save.dat/keep.txt", "old");
		const std::string name = dir.file("save.dat");
		const lang::String savedRoot = io::AppDataOutputStream::getRootPath();
		io::AppDataOutputStream::setRootPath(dir.path().c_str());

		// Saving through the destructor must return normally here, which yields the marker text
		// for "nothing thrown".
		const std::string message = iotest::thrownMessage<io::IOException>([&] { saver.save(name); });
		io::AppDataOutputStream::setRootPath(savedRoot);

		EXPECT_EQ(message, saver.message ? saver.message + name : "<nothing thrown>") << saver.kind;
		EXPECT_EQ(dir.read("save.dat/keep.txt"), "old") << saver.kind;
		// Counts save.dat itself and not the file inside it, so a remaining temporary file beside
		// it would give 2.
		EXPECT_EQ(dir.entryCount(), 1) << saver.kind;
	}
}
