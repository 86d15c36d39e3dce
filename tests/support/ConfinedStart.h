#ifndef TESTSUPPORT_CONFINEDSTART_H
#define TESTSUPPORT_CONFINEDSTART_H

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport
{

/** How a program is kept from writing into a folder. */
enum class Confinement
{
	/**
	 * The program runs as nobody when the tests run as root, who writes into any
	 * folder; as the tests' own user otherwise. The folder's mode or owner does the rest.
	 */
	AS_NOBODY_WHEN_ROOT,
	/**
	 * The program runs in a mount namespace of its own (in a user namespace of its own
	 * too, when the tests do not run as root) where the folder is mounted read-only.
	 */
	READ_ONLY_FOLDER,
};

/** A started program, or why it did not start. */
struct ConfinedStart
{
	pid_t pid = -1;
	/** The system would not confine it so (no namespaces here, say): the reason. */
	std::string refused;
	/** It could not be started for another reason. */
	std::string failed;
};

/**
 * Starts argv[0] with the arguments and exactly the environment given ("NAME=value"
 * entries), confined as asked around folder, with standard output and error written
 * to the files out and err. The caller waits for it (waitForProgram).
 */
ConfinedStart startConfined(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
	Confinement how, const std::string& folder, const std::string& out, const std::string& err);

} // testsupport

#endif
