// The player's files in the documents folder are outside input: what the host
// saves stays bounded, a damaged file is never saved over, and nothing in a
// file's place makes the game wait.
#include "support/GameFixture.h"

#include <KeepAside.h>

#include <support/Fifo.h>

#include <dirent.h>
#include <errno.h>

#include <string>
#include <vector>

namespace
{

int failWithPermission(const char*, const char*)
{
	errno = EPERM;
	return -1;
}

int failAsUnsupported(const char*, const char*)
{
	errno = EINVAL;
	return -1;
}

class PlayerFilesTest : public gametest::HostFixture
{
protected:
	const KeepAsideCalls m_realCalls = keepAsideCalls;

	~PlayerFilesTest() override
	{
		destroyHost();
		keepAsideCalls = m_realCalls;
	}

	/** The names in the documents folder that begin with prefix. */
	std::vector<std::string> namesStartingWith(const std::string& prefix) const
	{
		std::vector<std::string> names;
		if (DIR* dir = opendir(folder.file("docs").c_str()))
		{
			while (const dirent* entry = readdir(dir))
			{
				if (std::string(entry->d_name).compare(0, prefix.size(), prefix) == 0)
					names.push_back(entry->d_name);
			}
			closedir(dir);
		}
		return names;
	}

	/** How many of the names beginning with prefix hold exactly these bytes. */
	int copiesOf(const std::string& prefix, const std::string& bytes) const
	{
		int count = 0;
		for (const std::string& name : namesStartingWith(prefix))
			count += folder.read("docs/" + name) == bytes;
		return count;
	}
};

const std::string s_damaged = "seventeen bytes!!";

} // namespace

TEST_F(PlayerFilesTest, TablesReachedManyTimesAreNotSavedAndTheOldFilesStay)
{
	// Eighteen small tables, each holding the one below twice: tens of megabytes of text.
	const std::string shared = "local t = {} for i = 1, 18 do t = {t, t} end\n";
	folder.write("docs/keep.lua", "old level");
	writeDocument("highscores.lua", "level1 = 7\n");
	writeDocument("settings.lua", "volume = 0.25\n");
	makeHost();

	EXPECT_NE("", runFailure(shared + "objects.themeSprites = t saveLevel('keep')"));
	// Compared without printing: a file written over would be megabytes long.
	EXPECT_TRUE(folder.read("docs/keep.lua") == "old level");
	EXPECT_NE("", runFailure(shared + "highscores.shared = t saveLuaFile('highscores.lua', 'highscores', true)"));
	EXPECT_TRUE(readDocument("highscores.lua") == "level1 = 7\n");

	// The settings saved as the host goes.
	run(shared + "settings.shared = t");
	destroyHost();
	EXPECT_TRUE(readDocument("settings.lua") == "volume = 0.25\n");
}

TEST_F(PlayerFilesTest, ADamagedFileIsKeptAsideWhateverNamesAreTakenAndWithoutHardLinks)
{
	const struct
	{
		const char* what;
		int taken;
		KeepAsideCalls calls;
	} cases[] = {
		{"all numbered names taken", 99, m_realCalls},
		{"no hard links", 0, {&failWithPermission, m_realCalls.renameNoReplace, m_realCalls.rename}},
		{"no hard links, some names taken", 3, {&failWithPermission, m_realCalls.renameNoReplace, m_realCalls.rename}},
		{"no hard links nor renames that refuse to replace", 1, {&failWithPermission, &failAsUnsupported, m_realCalls.rename}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		for (const std::string& name : namesStartingWith("settings.lua"))
			std::remove(folder.file("docs/" + name).c_str());
		for (int i = 1; i <= c.taken; ++i)
			folder.write("docs/settings.lua.damaged" + (i > 1 ? "-" + std::to_string(i) : std::string()), "kept before");
		folder.write("docs/settings.lua", s_damaged);
		keepAsideCalls = c.calls;

		makeHost();
		EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
		run("settings.volume = 0.75");
		destroyHost();
		keepAsideCalls = m_realCalls;

		EXPECT_EQ("volume = 0.75\n", readDocument("settings.lua"));
		EXPECT_EQ(1, copiesOf("settings.lua.damaged", s_damaged));
		EXPECT_EQ(c.taken, copiesOf("settings.lua.damaged", "kept before"));
	}
}

TEST_F(PlayerFilesTest, ADamagedFileThatCannotBeKeptAsideIsNeverSavedOver)
{
	folder.write("docs/settings.lua", s_damaged);
	writeDocument("highscores.lua", "level1 = 7\n");
	keepAsideCalls = {&failWithPermission, &failWithPermission, &failWithPermission};
	makeHost();
	keepAsideCalls = m_realCalls;

	EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
	const std::string message = runFailure("settings.volume = 0.75 saveLuaFile('settings.lua', 'settings', true)");
	EXPECT_NE(std::string::npos, message.find("could not be kept aside")) << message;
	EXPECT_EQ(s_damaged, folder.read("docs/settings.lua"));
	// Other files save as always; the settings are not saved as the host goes either.
	run("highscores.level1 = 8 saveLuaFile('highscores.lua', 'highscores', true)");
	EXPECT_EQ("level1 = 8\n", readDocument("highscores.lua"));
	destroyHost();
	EXPECT_EQ(s_damaged, folder.read("docs/settings.lua"));
}

TEST_F(PlayerFilesTest, AFifoInASavesPlaceDoesNotMakeTheGameWait)
{
	ASSERT_TRUE(testsupport::makeFifo(folder.file("docs/settings.lua")));
	ASSERT_TRUE(testsupport::makeFifo(folder.file("docs/2011-05-20.lua")));

	EXPECT_TRUE(testsupport::returnsWithoutAWriter(folder.file("docs/settings.lua"), [&] { makeHost(); }));
	EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
	EXPECT_TRUE(testsupport::returnsWithoutAWriter(folder.file("docs/2011-05-20.lua"),
		[&] { run("levelURLbase = 'http://127.0.0.1:1/?' loadLevelFile('levels/none', '2011-05-20')"); }));
}
