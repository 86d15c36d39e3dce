// A documents-folder file saved over and over by a child process that is
// killed (SIGKILL) at random moments: whatever the moment, the file holds the
// whole old or the whole new contents, and a save's temporary file left by a
// kill is gone once the next save has begun.
#include <io/AppDataOutputStream.h>
#include <support/TempFolder.h>
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <poll.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

/** Two contents of different lengths, so a cut-off or mixed file cannot pass for either. */
std::string contents(char tag, int size)
{
	std::string bytes(static_cast<size_t>(size), tag);
	for (size_t i = 0; i < bytes.size(); i += 97)
		bytes[i] = static_cast<char>('0' + i % 10);
	return bytes;
}

const std::string s_old = contents('o', 24 * 1024);
const std::string s_new = contents('n', 40 * 1024);

void save(const std::string& bytes)
{
	io::AppDataOutputStream out("progress.lua");
	out.write(bytes.data(), static_cast<int>(bytes.size()));
	out.close();
}

/** Saves the new and the old contents in turn until killed, telling the parent after each save. */
[[noreturn]] void saveForever(int doneFd)
{
	for (int i = 0; i < 1000000; ++i)
	{
		save(i % 2 ? s_old : s_new);
		if (write(doneFd, "s", 1) != 1)
			break;
	}
	_exit(0);
}

/** Waits for one byte from the child; false when none comes within seconds. */
bool awaitSave(int fd)
{
	pollfd p = {fd, POLLIN, 0};
	char byte;
	return poll(&p, 1, 10000) == 1 && read(fd, &byte, 1) == 1;
}

} // namespace

TEST(CrashSafeSave, KilledSavesLeaveOldOrNewFileAndNoTemporaryFiles)
{
	// A kill ends the process, not the machine: what matters is the order of
	// writes and the rename, which a memory file system keeps as a disk does,
	// without a disk sync in every one of hundreds of saves.
	const bool inMemory = std::filesystem::is_directory("/dev/shm");
	testsupport::TempFolder folder = inMemory ? testsupport::TempFolder("/dev/shm") : testsupport::TempFolder();
	io::AppDataOutputStream::setRootPath(folder.path().c_str());
	save(s_old);

	const unsigned seed = static_cast<unsigned>(std::random_device()());
	SCOPED_TRACE("random seed " + std::to_string(seed));
	std::mt19937 generator(seed);

	int sawOld = 0;
	int sawNew = 0;
	int killedMidSave = 0;
	const int kills = 200;
	for (int i = 0; i < kills && !HasFailure(); ++i)
	{
		int done[2];
		ASSERT_EQ(0, pipe(done));
		const auto forked = std::chrono::steady_clock::now();
		const pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0)
		{
			close(done[0]);
			saveForever(done[1]);
		}
		close(done[1]);
		// One whole save, then a kill at a random moment of the time it took
		// (the start of the process included), so kills land inside the next
		// save, which puts back the old contents, and after it.
		ASSERT_TRUE(awaitSave(done[0])) << "the child saved nothing";
		const long saveMicros = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
			std::chrono::steady_clock::now() - forked).count());
		std::this_thread::sleep_for(std::chrono::microseconds(
			std::uniform_int_distribution<long>(0, saveMicros)(generator)));
		ASSERT_EQ(0, kill(child, SIGKILL));
		int status = 0;
		ASSERT_EQ(child, waitpid(child, &status, 0));
		close(done[0]);
		ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own: " << status;

		const std::string now = folder.read("progress.lua");
		ASSERT_TRUE(now == s_old || now == s_new) << "after kill " << i << " the file holds " << now.size() << " bytes";
		(now == s_old ? sawOld : sawNew)++;
		// The file itself and at most the temporary file of the save that was cut off.
		const int entries = folder.entryCount();
		ASSERT_LE(entries, 2) << "temporary files pile up after kill " << i;
		if (entries == 2)
			++killedMidSave;
	}

	save(s_new);
	EXPECT_EQ(s_new, folder.read("progress.lua"));
	EXPECT_EQ(1, folder.entryCount()) << "a finished save leaves no temporary file behind";
	// The kills landed at different moments: between saves of either contents and inside a save.
	EXPECT_GT(sawOld, 0);
	EXPECT_GT(sawNew, 0);
	EXPECT_GT(killedMidSave, 0);
	io::AppDataOutputStream::setRootPath("");
}
