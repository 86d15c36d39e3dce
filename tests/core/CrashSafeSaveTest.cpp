// A documents-folder file saved over and over by a child process that is
// killed (SIGKILL) at every moment of two saves in turn: whatever the moment,
// the file holds the whole old or the whole new contents, and a save's
// temporary file left by a kill is gone once the next save has begun. A save
// touches the file system only through system calls, so the moments between
// them are all the moments there are; the child is traced and killed as it
// enters its k-th one, for every k.
#include <io/AppDataOutputStream.h>
#include <support/TempFolder.h>
#include <support/TracedChild.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <string>

namespace
{

/**
 * Two contents of different lengths, so a cut-off or mixed file cannot pass for
 * either. Neither is a multiple of the stream's buffer, so the last bytes of a
 * save go out only when it is flushed.
 */
std::string contents(char tag, int size)
{
	std::string bytes(static_cast<size_t>(size), tag);
	for (size_t i = 0; i < bytes.size(); i += 97)
		bytes[i] = static_cast<char>('0' + i % 10);
	return bytes;
}

const std::string s_old = contents('o', 24 * 1024 + 100);
const std::string s_new = contents('n', 40 * 1024 + 300);

void save(const std::string& bytes)
{
	io::AppDataOutputStream out("progress.lua");
	out.write(bytes.data(), static_cast<int>(bytes.size()));
	out.close();
}

/** Saves the new and the old contents in turn, `saves` saves in all, or forever when saves < 0. */
void saveInTurn(int saves)
{
	for (int i = 0; saves < 0 || i < saves; ++i)
		save(i % 2 ? s_old : s_new);
}

} // namespace

TEST(CrashSafeSave, KilledSavesLeaveOldOrNewFileAndNoTemporaryFiles)
{
	// A kill ends the process, not the machine: what matters is the order of
	// writes and the rename, which a memory file system keeps as a disk does,
	// without a disk sync in each of its dozens of saves.
	const bool inMemory = std::filesystem::is_directory("/dev/shm");
	testsupport::TempFolder folder = inMemory ? testsupport::TempFolder("/dev/shm") : testsupport::TempFolder();
	io::AppDataOutputStream::setRootPath(folder.path().c_str());
	save(s_old);

	// Two whole saves, the new contents and then the old put back, give the moments to kill at.
	const int calls = testsupport::traceChild([] { saveInTurn(2); }, [](const testsupport::SystemCall&) { return true; });
	if (calls < 0)
		GTEST_SKIP() << "this machine does not let a process trace its child";
	ASSERT_EQ(s_old, folder.read("progress.lua"));
	ASSERT_EQ(1, folder.entryCount());
	ASSERT_GT(calls, 0);

	int sawOld = 0;
	int sawNew = 0;
	int killedMidSave = 0;
	for (int at = 0; at <= calls && !HasFailure(); ++at)
	{
		int entered = 0;
		const int done = testsupport::traceChild([] { saveInTurn(-1); },
			[&entered, at](const testsupport::SystemCall&) { return entered++ < at; });
		ASSERT_EQ(at, done) << "the child ended before system call " << at;
		const std::string now = folder.read("progress.lua");
		ASSERT_TRUE(now == s_old || now == s_new) << "after the kill at system call " << at << " the file holds "
			<< now.size() << " bytes";
		(now == s_old ? sawOld : sawNew)++;
		// The file itself and at most the temporary file of the save that was cut off.
		const int entries = folder.entryCount();
		ASSERT_LE(entries, 2) << "temporary files pile up after the kill at system call " << at;
		if (entries == 2)
			++killedMidSave;
	}

	save(s_new);
	EXPECT_EQ(s_new, folder.read("progress.lua"));
	EXPECT_EQ(1, folder.entryCount()) << "a finished save leaves no temporary file behind";
	// The kills landed between saves of either contents and inside a save.
	EXPECT_GT(sawOld, 0);
	EXPECT_GT(sawNew, 0);
	EXPECT_GT(killedMidSave, 0);
	io::AppDataOutputStream::setRootPath("");
}
