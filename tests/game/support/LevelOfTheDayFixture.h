#ifndef ZO_TESTS_GAME_LEVELOFTHEDAYFIXTURE_H
#define ZO_TESTS_GAME_LEVELOFTHEDAYFIXTURE_H

#include "DebugCapture.h"
#include "DemoFixture.h"

#include <support/LoopbackHttpServer.h>

#include <sstream>
#include <string>
#include <vector>

namespace gametest
{

// The level of the day as an author writes it, in plain text.
inline const std::string AUTHORS_LEVEL = "theme = 'meadow'\njoints = {}\nworld = {\n"
	"  left = { name = 'left', definition = 'wood_pillar', x = 16, y = -1.5, angle = 0 },\n"
	"  right = { name = 'right', definition = 'wood_pillar', x = 20, y = -1.5, angle = 0 },\n"
	"  top = { name = 'top', definition = 'wood_plank', x = 18, y = -3.25, angle = 0 },\n"
	"  crown = { name = 'crown', definition = 'stone_box', x = 18, y = -4.5, angle = 0 },\n"
	"}\n";

/** The author's level with one thing of it replaced. */
inline std::string authorsLevelWith(const std::string& what, const std::string& by)
{
	std::string level = AUTHORS_LEVEL;
	const size_t at = level.find(what);
	return at == std::string::npos ? "" : level.replace(at, what.size(), by);
}

/**
 * The demo, to which a level server on the loopback serves levels of the day, and what
 * their author reads of them.
 */
class LevelOfTheDayFixture : public DemoFixture
{
protected:
	/** What the author reads of a level of the day: the screen, and the lines on it in the debug output. */
	struct Told
	{
		std::string screen;
		/** The demo's lines on the level ("The level daily …") and the game's on its joints ("Joint …"). */
		std::vector<std::string> lines;
		/** The whole debug output from the pick to the level played. */
		std::string printed;
	};

	/**
	 * Starts the demo, on the data folder data, on the title screen with a level server
	 * named, which serves its level of the day; recordDrawnTexts() is on. The server is
	 * the caller's, to outlive the app.
	 */
	void startWithServer(testsupport::LoopbackHttpServer& server, const std::string& data = ZO_GAME_DATA)
	{
		server.route("/day", testsupport::LoopbackHttpServer::ok(
			"url," + server.url("/level.lua") + ",today,T,seconds-to-next,3600,error,0"));
		const gametest::LevelServerNamed named(server.url("/day"));
		writeDocument("settings.lua", "level = 1\nintroSeen = true\n");
		start(data);
		frames(2);
		recordDrawnTexts();
	}

	/** Serves level as the level of the day, picks it from the menu and tells what the author reads. */
	Told pickServed(testsupport::LoopbackHttpServer& server, const std::string& level)
	{
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(
			gametest::encrypted(GameKeys::readKeyFile(ZO_GAME_DATA "/content.key"), level)));
		gametest::DebugCapture debug;
		chooseFromMenu(4);
		host()->joinLoads(false);
		frames(2);
		Told told;
		told.screen = nextFrameTexts();
		told.printed = debug.text();
		std::istringstream lines(told.printed);
		for (std::string line; std::getline(lines, line);)
		{
			if (line.rfind("The level daily ", 0) == 0 || line.rfind("Joint ", 0) == 0)
				told.lines.push_back(line);
		}
		// A level that builds is kept as the day's copy, which the next pick would play.
		removeSavedCopies();
		return told;
	}
};

} // namespace gametest

#endif
