#ifndef TESTSUPPORT_PROGRAMRUN_H
#define TESTSUPPORT_PROGRAMRUN_H

#include <support/TempFolder.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport
{

/** How a program ended: its exit status (128 + signal when killed) and what it printed. */
struct ProgramOutcome
{
	int status = -1;
	std::string out;
	std::string err;
};

/**
 * Runs argv[0] with the arguments until it ends, at most timeoutSeconds (then it is
 * killed and the status stays -1). Each environment entry "NAME=value" replaces
 * NAME in this process's environment; "NAME" alone removes it. Standard output and
 * error go through files in folder ("program-stdout.txt", "program-stderr.txt").
 */
ProgramOutcome runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
	const TempFolder& folder, int timeoutSeconds = 60);

/** An argument or environment list for exec: each string's bytes, then a null pointer, valid while strings lives. */
std::vector<char*> execArguments(std::vector<std::string>& strings);

/**
 * Waits until the child process pid ends and returns its exit status (128 + the
 * signal when a signal ended it). The wait ends when the child does; only a child
 * still running after guardSeconds, which no working program on any machine
 * comes near, is killed, and then the result is -1.
 */
int waitForProgram(pid_t pid, int guardSeconds);

} // testsupport

#endif
