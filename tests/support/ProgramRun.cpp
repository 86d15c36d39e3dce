/*
 * Runs a program and collects its outcome. runProgram merges the environments, spawns the program
 * with its output going to files in the folder, hands the pid to waitForProgram and reads the
 * files once the process has ended. waitForProgram reaps the child it is given, so its pid must
 * not be waited for again.
 */
#include <support/ProgramRun.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace testsupport
{

namespace
{

std::string nameOf(const std::string& entry)
{
	return entry.substr(0, entry.find('='));
}

} // namespace

// The pointers lead into the strings themselves, so the vector must outlive the list and stay
// unchanged while it is in use.
std::vector<char*> execArguments(std::vector<std::string>& strings)
{
	std::vector<char*> list;
	for (std::string& s : strings)
		list.push_back(&s[0]);
	list.push_back(nullptr);
	return list;
}

ProgramOutcome runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
	const TempFolder& folder, int timeoutSeconds)
{
	std::vector<std::string> env;
	for (char** e = environ; *e; ++e)
	{
		bool replaced = false;
		// An entry "A=2" displaces an inherited "A=1". A bare "A" displaces it too but is not
		// added below, which removes the variable.
		for (const std::string& entry : environment)
			replaced = replaced || nameOf(entry) == nameOf(*e);
		if (!replaced)
			env.push_back(*e);
	}
	for (const std::string& entry : environment)
	{
		if (entry.find('=') != std::string::npos)
			env.push_back(entry);
	}
	std::vector<std::string> args = argv;
	std::vector<char*> argp = execArguments(args);
	std::vector<char*> envp = execArguments(env);

	const std::string outFile = folder.file("program-stdout.txt");
	const std::string errFile = folder.file("program-stderr.txt");
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	pid_t pid = 0;
	// The error comes back as the return value, not in errno. argv[0] is taken as a path, with no
	// search through PATH.
	const int rc = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);

	ProgramOutcome outcome;
	if (rc != 0)
	{
		outcome.err = std::string("cannot start ") + argp[0] + ": " + strerror(rc);
		return outcome;
	}
	outcome.status = waitForProgram(pid, timeoutSeconds);
	// After a time-out the standard output is left out, and the note goes ahead of whatever the
	// program wrote to standard error.
	if (outcome.status == -1)
		outcome.err = "killed after " + std::to_string(timeoutSeconds) + " s\n";
	else
		outcome.out = folder.read("program-stdout.txt");
	outcome.err += folder.read("program-stderr.txt");
	return outcome;
}

int waitForProgram(pid_t pid, int guardSeconds)
{
	// The process's descriptor becomes readable when it ends; poll's time-out is the guard alone.
	// (The system call itself: Debian 12's header declares its wrapper without C linkage.)
	const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
	pollfd p = {process, POLLIN, 0};
	const bool ended = process < 0 || poll(&p, 1, guardSeconds * 1000) == 1;
	if (process >= 0)
		close(process);
	if (!ended)
		kill(pid, SIGKILL);
	// A killed child is waited for as well, so that no zombie remains.
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
	{
	}
	if (!ended)
		return -1;
	// An exit code of 3 gives 3 and a death by signal 11 gives 139, so neither is mistaken for the
	// -1 of a time-out.
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // testsupport
