// The level server's addresses: the download speaks plain HTTP only, so a query
// base or a level address of any other scheme fails the load before anything is
// sent, rather than going out unencrypted.
#include "support/GameFixture.h"

#include <support/LoopbackHttpServer.h>

#include <chrono>
#include <thread>

using testsupport::LoopbackHttpServer;

namespace
{

class LevelAddressTest : public gametest::HostFixture
{
protected:
	LoopbackHttpServer server;

	LevelAddressTest() { makeHost(); }

	~LevelAddressTest() override
	{
		destroyHost();
		server.stop();
	}

	/** The load status once the load has ended. */
	int finalStatus()
	{
		for (int i = 0; i < 2000; ++i)
		{
			run("st = getLoadStatus()");
			const int status = static_cast<int>(host->getTable("st").getNumber("status"));
			if (status != 0)
				return status;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		ADD_FAILURE() << "the load did not end";
		return 0;
	}

	/** The paths (without query) the server was asked for from the first'th request on. */
	std::vector<std::string> pathsSince(size_t first)
	{
		std::vector<std::string> paths;
		const std::vector<std::string> targets = server.targets();
		for (size_t i = first; i < targets.size(); ++i)
			paths.push_back(targets[i].substr(0, targets[i].find('?')));
		return paths;
	}
};

} // namespace

TEST_F(LevelAddressTest, OnlyPlainHttpIsFetched)
{
	const std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
	server.route("/level.lua", LoopbackHttpServer::ok(gametest::encrypted(keys.contentKey, "world = {}")));
	typedef std::vector<std::string> Paths;
	struct Case
	{
		const char* name;
		std::string queryBase;
		std::string levelUrl;
		int status;
		Paths asked;
	};
	const Case cases[] = {
		{"http", "http://" + hostPort + "/query?", "http://" + hostPort + "/level.lua", 3, {"/query", "/level.lua"}},
		{"http in capitals", "HTTP://" + hostPort + "/query?", "Http://" + hostPort + "/level.lua", 3,
			{"/query", "/level.lua"}},
		{"https query", "https://" + hostPort + "/query?", "http://" + hostPort + "/level.lua", -1, {}},
		{"https level", "http://" + hostPort + "/query?", "https://" + hostPort + "/level.lua", -1, {"/query"}},
		{"ftp level", "http://" + hostPort + "/query?", "ftp://" + hostPort + "/level.lua", -1, {"/query"}},
		{"query without scheme", hostPort + "/query?", "http://" + hostPort + "/level.lua", -1, {}},
		{"level without scheme", "http://" + hostPort + "/query?", hostPort + "/level.lua", -1, {"/query"}},
	};
	int n = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		server.route("/query", LoopbackHttpServer::ok("url," + c.levelUrl + ",today,T1,error,0"));
		const size_t before = server.targets().size();
		// A fresh name each time, so that no saved copy answers instead of the server.
		run("levelURLbase = '" + c.queryBase + "' loadLevelFile('levels/none', 'day" + std::to_string(++n) + "')");
		EXPECT_EQ(c.status, finalStatus());
		EXPECT_EQ(c.asked, pathsSince(before));
	}
}
