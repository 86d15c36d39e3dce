/*
 * Checks which URLs pf::Launcher passes to xdg-open and how the opener's exit status becomes its
 * answer. A shell script stands in for the opener, and two files link it to the tests: status.txt
 * sets its exit code beforehand, args.txt shows afterwards what it was given.
 */
#include <pf/Launcher.h>
#include <pf/LauncherImpl.h>
#include <support/TempFolder.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <string>

namespace
{

/**
 * Puts a fake xdg-open first on PATH: it writes each argument it got on a line of
 * args.txt and exits with the status named in status.txt.
 */
class LauncherTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;
	std::string oldPath;

	void SetUp() override
	{
		// One line per argument makes a split URL visible as extra lines. The script appends, so
		// runs within a test add up unless args.txt is emptied between them.
		const std::string script = "#!/bin/sh\n"
			"for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + folder.file("args.txt") + "'; done\n"
			"exit $(cat '" + folder.file("status.txt") + "')\n";
		const std::string opener = folder.write("bin/xdg-open", script);
		chmod(opener.c_str(), 0755);
		folder.write("status.txt", "0");
		// getenv gives null for an unset variable, which a std::string must not be built from.
		oldPath = getenv("PATH") ? getenv("PATH") : "";
		setenv("PATH", (folder.path() + "/bin:" + oldPath).c_str(), 1);
	}

	void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }

	// A missing file reads as empty, so an opener that never ran gives "".
	std::string received() const { return folder.exists("args.txt") ? folder.read("args.txt") : ""; }
};

} // namespace

TEST_F(LauncherTest, UrlReachesTheOpenerAsOneUninterpretedArgument)
{
	const char* urls[] = {
		"https://example.com/a b;echo hacked>/tmp/x",
		"http://example.com/?q=$(id)&r=`id`",
		"mailto:player@example.com?subject=Hi there",
	};
	for (const char* url : urls)
	{
		folder.write("args.txt", "");
		pf::Launcher launcher;
		EXPECT_TRUE(launcher.openURL(url)) << url;
		EXPECT_EQ(std::string(url) + "\n", received());
	}
}

TEST_F(LauncherTest, OtherSchemesAndOptionLikeUrlsNeverReachTheOpener)
{
	const char* urls[] = {"-h", "--help https://x", "file:///etc/passwd", "javascript:alert(1)", "httpx://a", "", "http:"};
	for (const char* url : urls)
	{
		pf::Launcher launcher;
		EXPECT_FALSE(launcher.openURL(url)) << url;
		EXPECT_FALSE(pf::LauncherImpl::isAllowedURL(url)) << url;
	}
	EXPECT_EQ("", received());
}

TEST_F(LauncherTest, OpenerFailureIsTheAnswer)
{
	folder.write("status.txt", "3");
	pf::Launcher launcher;
	EXPECT_FALSE(launcher.openURL("https://example.com/"));
	// The script records its arguments before it exits, so a failed run still shows the URL.
	EXPECT_EQ("https://example.com/\n", received());
}

TEST_F(LauncherTest, SchemeIsMatchedWithoutRegardToCase)
{
	pf::Launcher launcher;
	EXPECT_TRUE(launcher.openURL("HTTPS://example.com/"));
	EXPECT_EQ("HTTPS://example.com/\n", received());
}
