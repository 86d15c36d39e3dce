// The lines the author of a level reads, on the screen and in the debug output, are one
// line each: words from outside (the server's answer) are written as Lua writes a string.
#include "support/LevelOfTheDayFixture.h"

#include <support/LoopbackHttpServer.h>

#include <regex>
#include <string>
#include <vector>

using LevelOfTheDayTest = gametest::LevelOfTheDayFixture;
using namespace std::string_literals;

// The level server's answer goes to the debug output as it came when it is one line, and
// as Lua writes a string when it holds a line break or another control character, as
// words written with echo end.
TEST_F(LevelOfTheDayTest, TheServersAnswerIsWrittenOnOneLine)
{
	struct Case
	{
		const char* name;
		/** The answer; LEVEL stands for the level's address. */
		std::string answer;
		/** The line that writes it; LEVEL stands for the level's address. */
		std::string line;
		/** A block of the level played. */
		const char* block;
	};
	const Case cases[] = {
		{"one line", "url,LEVEL,today,T,seconds-to-next,3600,error,0",
			"Got response: url,LEVEL,today,T,seconds-to-next,3600,error,0", "crown"},
		{"a line break at its end", "url,LEVEL,today,T,seconds-to-next,3600,error,0\n",
			R"(Got response: "url,LEVEL,today,T,seconds-to-next,3600,error,0\n")", "crown"},
		{"a refusal of two lines", "error,1,error-message,No level\r\ntoday\n",
			R"(Got response: "error,1,error-message,No level\r\ntoday\n")", "light_plank_1"},
		{"a tab and a zero byte", "error,1,error-message,No\tlevel today\0"s,
			R"(Got response: "error,1,error-message,No\tlevel today\000")", "light_plank_1"},
	};
	testsupport::LoopbackHttpServer server;
	startWithServer(server);
	const std::string levelUrl = server.url("/level.lua");
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		server.route("/day", testsupport::LoopbackHttpServer::ok(std::regex_replace(c.answer, std::regex("LEVEL"), levelUrl)));
		const Told told = pickServed(server, gametest::AUTHORS_LEVEL);
		const std::string line = std::regex_replace(c.line, std::regex("LEVEL"), levelUrl);
		EXPECT_NE(std::string::npos, told.printed.find("\n" + line + "\n")) << told.printed;
		EXPECT_NE(nullptr, host()->getBody(c.block)) << told.printed;
	}
	app.reset();
}
