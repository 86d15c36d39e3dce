#include <support/ConfinedStart.h>
#include <support/FilesOfAnotherUser.h>
#include <support/ProgramRun.h>

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{

namespace
{

// The steps of the child between fork and exec, in order.
enum Step
{
	OPEN_OUTPUT,
	DROP_TO_NOBODY,
	NEW_NAMESPACES,
	MAP_IDS,
	MOUNT_READ_ONLY,
	EXEC,
};

const char* const s_stepNames[] = {
	"redirecting the output", "dropping to nobody", "making namespaces", "mapping the user", "mounting read-only",
	"starting the program"};

/** What the child sends back when a step fails; nothing comes when exec succeeds. */
struct Report
{
	int step;
	int error;
};

// Only system calls from here on: the child of a process with threads may not take a lock.

[[noreturn]] void fail(int reportPipe, Step step)
{
	const Report report = {step, errno};
	const ssize_t written = write(reportPipe, &report, sizeof(report));
	(void)written;
	_exit(127);
}

bool writeFile(const char* path, const std::string& text)
{
	const int fd = open(path, O_WRONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
	close(fd);
	return written;
}

/**
 * The flags of the mount that holds path which a new mount namespace cannot drop: a
 * read-only remount of a bind mount keeps them, or a user namespace's remount is refused.
 */
unsigned long lockedFlags(const std::string& path)
{
	struct statvfs fs;
	if (statvfs(path.c_str(), &fs) != 0)
		return 0;
	const struct
	{
		unsigned long st;
		unsigned long ms;
	} flags[] = {
		{ST_NOSUID, MS_NOSUID}, {ST_NODEV, MS_NODEV}, {ST_NOEXEC, MS_NOEXEC}, {ST_NOATIME, MS_NOATIME},
		{ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME},
	};
	unsigned long kept = 0;
	for (const auto& f : flags)
	{
		if (fs.f_flag & f.st)
			kept |= f.ms;
	}
	return kept;
}

} // namespace

ConfinedStart startConfined(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
	Confinement how, const std::string& folder, const std::string& out, const std::string& err)
{
	ConfinedStart start;
	// Everything the child needs is made before the fork.
	std::vector<std::string> args = argv;
	std::vector<std::string> env = environment;
	const std::vector<char*> argp = execArguments(args);
	const std::vector<char*> envp = execArguments(env);
	const bool root = geteuid() == 0;
	const std::string userMap = "0 " + std::to_string(getuid()) + " 1\n";
	const std::string groupMap = "0 " + std::to_string(getgid()) + " 1\n";
	const unsigned long kept = lockedFlags(folder);
	const char* const folderPath = folder.c_str();

	const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	int reportPipe[2] = {-1, -1};
	if (outFd < 0 || errFd < 0 || pipe2(reportPipe, O_CLOEXEC) != 0)
	{
		start.failed = std::string("cannot open the output: ") + strerror(errno);
		close(outFd);
		close(errFd);
		return start;
	}

	const pid_t pid = fork();
	if (pid == 0)
	{
		const int report = reportPipe[1];
		if (dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0)
			fail(report, OPEN_OUTPUT);
		if (how == Confinement::AS_NOBODY_WHEN_ROOT && root &&
			(setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
			fail(report, DROP_TO_NOBODY);
		if (how == Confinement::READ_ONLY_FOLDER)
		{
			if (unshare(root ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0)
				fail(report, NEW_NAMESPACES);
			if (!root && (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", userMap) ||
							 !writeFile("/proc/self/gid_map", groupMap)))
				fail(report, MAP_IDS);
			// Private first, so that the read-only mount stays in this namespace.
			if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
				mount(folderPath, folderPath, nullptr, MS_BIND, nullptr) != 0 ||
				mount(nullptr, folderPath, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | kept, nullptr) != 0)
				fail(report, MOUNT_READ_ONLY);
		}
		execve(argp[0], argp.data(), envp.data());
		fail(report, EXEC);
	}
	const int forkError = errno;
	close(outFd);
	close(errFd);
	close(reportPipe[1]);
	if (pid < 0)
	{
		close(reportPipe[0]);
		start.failed = std::string("cannot fork: ") + strerror(forkError);
		return start;
	}
	Report report;
	ssize_t got;
	while ((got = read(reportPipe[0], &report, sizeof(report))) < 0 && errno == EINTR)
	{
	}
	close(reportPipe[0]);
	if (got != static_cast<ssize_t>(sizeof(report)))
	{
		start.pid = pid;
		return start;
	}
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
	{
	}
	const std::string why = std::string(s_stepNames[report.step]) + ": " + strerror(report.error);
	const bool refused = report.step == NEW_NAMESPACES || report.step == MAP_IDS || report.step == MOUNT_READ_ONLY;
	(refused ? start.refused : start.failed) = why;
	return start;
}

} // testsupport
