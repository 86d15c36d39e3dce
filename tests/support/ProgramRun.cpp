#include <support/ProgramRun.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace testsupport
{

namespace
{

std::string nameOf(const std::string& entry)
{
	return entry.substr(0, entry.find('='));
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
	std::vector<char*> list;
	for (std::string& s : strings)
		list.push_back(&s[0]);
	list.push_back(nullptr);
	return list;
}

} // namespace

ProgramOutcome runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
	const TempFolder& folder, int timeoutSeconds)
{
	std::vector<std::string> env;
	for (char** e = environ; *e; ++e)
	{
		bool replaced = false;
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
	std::vector<char*> argp = pointers(args);
	std::vector<char*> envp = pointers(env);

	const std::string outFile = folder.file("program-stdout.txt");
	const std::string errFile = folder.file("program-stderr.txt");
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	pid_t pid = 0;
	const int rc = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);

	ProgramOutcome outcome;
	if (rc != 0)
	{
		outcome.err = std::string("cannot start ") + argp[0] + ": " + strerror(rc);
		return outcome;
	}
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
	int status = 0;
	while (waitpid(pid, &status, WNOHANG) != pid)
	{
		if (std::chrono::steady_clock::now() > deadline)
		{
			kill(pid, SIGKILL);
			waitpid(pid, &status, 0);
			outcome.err = "killed after " + std::to_string(timeoutSeconds) + " s\n" + folder.read("program-stderr.txt");
			return outcome;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	outcome.out = folder.read("program-stdout.txt");
	outcome.err = folder.read("program-stderr.txt");
	return outcome;
}

} // testsupport
