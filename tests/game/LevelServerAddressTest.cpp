// The level server's address and the level's address in its answer, as the
// server on a loopback port receives them.
#include "support/LevelLoadFixture.h"

#include <support/LoopbackHttpServer.h>

#include <cstdio>
#include <string>
#include <vector>

using testsupport::LoopbackHttpServer;

namespace
{

class LevelServerAddressTest : public gametest::LevelLoadFixture
{
};

} // namespace

// Both addresses are read as any address is: a fragment ("#...") is the client's
// own and never part of a request, and a '?' after the '#' belongs to it. The
// query is the base followed by the date, so a base with a fragment sends its
// path (and query) alone, and nothing is ever joined onto the path.
TEST_F(LevelServerAddressTest, NoFragmentReachesTheServer)
{
	const struct
	{
		const char* what;
		/** The server's query path and the level's path in its answer, each with what follows. */
		const char* base;
		const char* level;
		/** The targets the server receives, in order. */
		std::vector<std::string> targets;
	} cases[] = {
		{"none", "/query?", "/level.lua", {"/query?date=2011-05-20&version=1.1.1", "/level.lua"}},
		{"in the base", "/query?#top", "/level.lua", {"/query?", "/level.lua"}},
		{"in the base, before its '?'", "/query#top?", "/level.lua", {"/query", "/level.lua"}},
		{"in the base's query", "/query?from=menu&#top?x=1", "/level.lua", {"/query?from=menu&", "/level.lua"}},
		{"in the level's address", "/query?", "/level.lua#part", {"/query?date=2011-05-20&version=1.1.1", "/level.lua"}},
		{"in the level's query", "/query?", "/level.lua?id=7#part?x=1",
			{"/query?date=2011-05-20&version=1.1.1", "/level.lua?id=7"}},
	};
	const std::string level = "world = {a = {name = 'a', x = 1}}\n";
	server.route("/level.lua", LoopbackHttpServer::ok(cipher(level)));
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		// No saved copy of an earlier case: each load asks the server.
		std::remove(folder.file("docs/2011-05-20.level.lua").c_str());
		server.route("/query", LoopbackHttpServer::ok("url," + server.url(c.level) + ",error,0"));
		const size_t asked = server.targets().size();

		run("levelURLbase = '" + server.url(c.base) + "' loadLevelFile('levels/none', '2011-05-20')");
		EXPECT_EQ(GameLua::LOAD_FROM_SERVER, finalStatus().status);
		const std::vector<std::string> targets = server.targets();
		EXPECT_EQ(c.targets, std::vector<std::string>(targets.begin() + asked, targets.end()));
	}
}
