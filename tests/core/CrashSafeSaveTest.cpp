// A documents-folder file saved over and over by a child process that is
// killed (SIGKILL) at every moment of two saves in turn: whatever the moment,
// the file holds the whole old or the whole new contents, and a save's
// temporary file left by a kill is gone once the next save has begun. A save
// touches the file system only through system calls, so the moments between
// them are all the moments there are; the child is traced and killed as it
// enters its k-th one, for every k.
#include <io/AppDataOutputStream.h>
#include <support/TempFolder.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <signal.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The child's exit status when it may not be traced.
const int s_untraceable = 3;

/**
 * The child: stops until its parent traces it, then saves the new and the old
 * contents in turn, `saves` saves in all, or forever when saves < 0.
 */
[[noreturn]] void saveTraced(int saves)
{
	if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
		_exit(s_untraceable);
	raise(SIGSTOP);
	for (int i = 0; saves < 0 || i < saves; ++i)
		save(i % 2 ? s_old : s_new);
	_exit(0);
}

/**
 * Starts a child that saves (see saveTraced) and runs it until it enters its
 * system call number `at` (from 0 on, counted once it runs traced), where it
 * is killed before that call does anything; with at < 0 it runs to its end.
 * Returns the system calls it entered, or -1 when it could not be traced.
 */
int runTraced(int saves, int at)
{
	const pid_t child = fork();
	if (child == 0)
		saveTraced(saves);
	int status = 0;
	if (child < 0 || waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
		return -1;
	ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
	int entered = 0;
	int signal = 0;
	for (;;)
	{
		if (ptrace(PTRACE_SYSCALL, child, nullptr, signal) != 0 || waitpid(child, &status, 0) != child ||
			!WIFSTOPPED(status))
			break;
		signal = 0;
		if (WSTOPSIG(status) != (SIGTRAP | 0x80))
		{
			// A signal of its own goes on to it.
			signal = WSTOPSIG(status);
			continue;
		}
		__ptrace_syscall_info info = {};
		ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof(info), &info);
		if (info.op != PTRACE_SYSCALL_INFO_ENTRY)
			continue;
		if (entered == at)
		{
			kill(child, SIGKILL);
			waitpid(child, &status, 0);
			break;
		}
		++entered;
	}
	return WIFEXITED(status) && WEXITSTATUS(status) == s_untraceable ? -1 : entered;
}

} // namespace

TEST(CrashSafeSave, KilledSavesLeaveOldOrNewFileAndNoTemporaryFiles)
{
	// A kill ends the process, not the machine: what matters is the order of
	// writes and the rename, which a memory file system keeps as a disk does,
	// without a disk sync in every one of a hundred and more saves.
	const bool inMemory = std::filesystem::is_directory("/dev/shm");
	testsupport::TempFolder folder = inMemory ? testsupport::TempFolder("/dev/shm") : testsupport::TempFolder();
	io::AppDataOutputStream::setRootPath(folder.path().c_str());
	save(s_old);

	// Two whole saves, the new contents and then the old put back, give the moments to kill at.
	const int calls = runTraced(2, -1);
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
		ASSERT_EQ(at, runTraced(-1, at)) << "the child ended before system call " << at;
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
