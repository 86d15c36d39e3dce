// What scripts/serve-level.sh prints: the command that starts the game names the build
// whose content key encrypted the level, however that build folder was given, so the
// game reads the level with the key it was encrypted with.
#include <support/TempFolder.h>
#include <gtest/gtest.h>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

/**
 * What the script prints up to its second line, serving level from the folder given
 * with ZO_RUN_BUILD_DIR set to build; the script and its server end then.
 */
std::string startCommandOf(const std::string& build, const std::string& folder, const std::string& level)
{
	int out[2];
	if (pipe(out) != 0)
		return "";
	const pid_t pid = fork();
	if (pid == 0)
	{
		setpgid(0, 0);
		dup2(out[1], STDOUT_FILENO);
		dup2(out[1], STDERR_FILENO);
		close(out[0]);
		close(out[1]);
		if (chdir(folder.c_str()) != 0)
			_exit(126);
		setenv("ZO_RUN_BUILD_DIR", build.c_str(), 1);
		// Port 0: the server takes a free one, and the command is all this reads.
		execl("/bin/bash", "bash", ZO_SOURCE_DIR "/scripts/serve-level.sh", level.c_str(), "0", nullptr);
		_exit(127);
	}
	setpgid(pid, pid);
	close(out[1]);
	std::string printed;
	char c = 0;
	int lines = 0;
	while (lines < 2 && read(out[0], &c, 1) == 1)
	{
		printed += c;
		lines += c == '\n' ? 1 : 0;
	}
	close(out[0]);
	kill(-pid, SIGTERM);
	int status = 0;
	waitpid(pid, &status, 0);
	return printed;
}

} // namespace

TEST(ServeLevelTest, TheCommandItPrintsNamesTheBuildWhoseKeyEncryptedTheLevel)
{
	testsupport::TempFolder folder;
	const std::string level = folder.write("my-level.lua", "world = {}\n");
	const std::string build = std::filesystem::canonical(ZO_BUILD_DIR).string();
	const std::string fromTop = std::filesystem::relative(build, std::filesystem::canonical(ZO_SOURCE_DIR)).string();
	for (const std::string& given : {build, fromTop})
	{
		SCOPED_TRACE(given);
		const std::string printed = startCommandOf(given, folder.path(), level);
		EXPECT_EQ("Serving " + level + " as the level of the day. Start the game with:\n"
			"  ZO_RUN_BUILD_DIR=" + build + " ZO_LEVEL_SERVER=http://127.0.0.1:0/today bash " ZO_SOURCE_DIR
			"/scripts/run.sh\n", printed);
	}
}
