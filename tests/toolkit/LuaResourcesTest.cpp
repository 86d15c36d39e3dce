// The table "res" through the real script bridge: scripts load, draw and
// query resources and play sounds exactly as the game's scripts do.
#include <DrawingContext.h>
#include <ToolkitData.h>
#include <ToolkitTest.h>
#include <audio/support/SoundFiles.h>
#include <game/LuaResources.h>
#include <lang/Ptr.h>
#include <lua/LuaException.h>
#include <lua/LuaState.h>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

using toolkittest::messageOf;
using toolkittest::str;

namespace
{

class LuaResourcesTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;
	lang::Ptr<toolkittest::DrawingContext> context = new toolkittest::DrawingContext();
	lang::Ptr<lua::LuaState> state = new lua::LuaState();
	std::unique_ptr<game::LuaResources> res;

	void SetUp() override
	{
		toolkittest::ToolkitData::write(folder);
		res.reset(new game::LuaResources(state, context));
		res->setPath(str(folder.file("data")));
	}

	void TearDown() override
	{
		res.reset();
	}

	void run(const std::string& source)
	{
		state->compile(source.data(), static_cast<int>(source.size()), "test.lua", nullptr);
	}

	/** The error text a script raised, "" when it ran through. */
	std::string errorOf(const std::string& source)
	{
		try
		{
			run(source);
		}
		catch (const lang::Throwable& e)
		{
			return messageOf(e);
		}
		return std::string();
	}

	std::string global(const char* name) { return state->globals().getString(name).c_str(); }
	float number(const char* name) { return state->globals().getNumber(name); }
};

TEST_F(LuaResourcesTest, PlayIdsStartOnceTheOutputRuns)
{
	folder.write("data/audio/tone.wav", [] {
		const audiotest::Bytes wav = audiotest::WavWriter().fmt(1, 1, 22050, 16)
			.data(audiotest::sineTone16(440, 22050, 1, 22050, 8000)).bytes();
		return std::string(wav.begin(), wav.end());
	}());
	run("res.createAudioOutput(1, 16, 22050)\n"
		"res.createAudio('audio/tone.wav', 'tone')\n"
		"before = res.playAudio('tone')\n"
		"res.startAudioOutput()\n"
		"first = res.playAudio('tone')\n"
		"second = res.playAudio('tone', 0.5, true)\n"
		"playing = res.isAudioPlaying(second)\n"
		"byName = res.isAudioPlaying('tone')\n"
		"none = res.isAudioPlaying()\n"
		"trackVolume = res.getTrackVolume(0)\n"
		"res.stopAllAudio()\n"
		"res.setMasterVolume(0.25)\n"
		"res.stopAudioOutput()\n");
	EXPECT_EQ(-1, number("before"));
	EXPECT_EQ(0, number("first"));
	EXPECT_EQ(1, number("second"));
	EXPECT_TRUE(state->globals().getBoolean("playing"));
	EXPECT_TRUE(state->globals().getBoolean("byName"));
	EXPECT_FALSE(state->globals().getBoolean("none"));
	EXPECT_EQ(1, number("trackVolume"));
	EXPECT_FLOAT_EQ(0.25f, res->getMasterVolume());
}

TEST_F(LuaResourcesTest, SoundWithoutOutput)
{
	EXPECT_NE(std::string::npos, errorOf("res.playAudio('tone')").find(
		"Trying to play audio clip but no audio output has been created"));
	run("res.setTrackVolume(0.5, 1)\n"
		"volume = res.getTrackVolume(1)\n");
	EXPECT_EQ(0, number("volume"));
	EXPECT_EQ(1.f, res->getMasterVolume()) << "the volume a new output plays at";
	EXPECT_NE(std::string::npos, errorOf("res.createAudioOutput(1, 16, 22050) res.createAudio('a.wav', 'a', nil)").find("BOOLEAN"));
	EXPECT_NE(std::string::npos, errorOf("res.createAudioOutput(1, 16, 22050) res.isAudioPlaying('12')").find("NUMBER"));
}

TEST_F(LuaResourcesTest, TableHoldsExactlyTheScriptFunctions)
{
	// Every function a game script may call, and no other function.
	run("local names = {'setPath', 'createSpriteSheet', 'createCompoSpriteSet', 'createBitmapFont',\n"
		"  'createSystemFont', 'createTextGroupSet', 'createAudioOutput', 'createAudioInput', 'createAudio',\n"
		"  'releaseSpriteSheet', 'releaseCompoSpriteSet', 'releaseFont', 'releaseTextGroupSet', 'loadLocale',\n"
		"  'useLocale', 'useFont', 'drawSprite', 'drawCompoSprite', 'drawString', 'setClipRect', 'getString',\n"
		"  'playAudio', 'stopAudio', 'stopAllAudio', 'isAudioPlaying', 'getSpriteBounds', 'getSpritePivot',\n"
		"  'getCompoSpriteBounds', 'getCompoSpriteData', 'getStringWidth', 'getFontMaxAscending',\n"
		"  'getFontMaxDescending', 'getFontLeading', 'getFontTracking', 'getFontHeight', 'getLocale',\n"
		"  'startAudioOutput', 'stopAudioOutput', 'startAudioInput', 'stopAudioInput', 'setMasterVolume',\n"
		"  'setTrackVolume', 'getTrackVolume', 'openURL'}\n"
		"local wanted = {}\n"
		"missing = ''\n"
		"for _, name in ipairs(names) do\n"
		"  wanted[name] = true\n"
		"  if type(res[name]) ~= 'function' then missing = missing .. name .. ' ' end\n"
		"end\n"
		"extra = ''\n"
		"for name, value in pairs(res) do\n"
		"  if type(value) == 'function' and not wanted[name] then extra = extra .. tostring(name) .. ' ' end\n"
		"end\n");
	EXPECT_EQ("", global("missing"));
	EXPECT_EQ("", global("extra"));
}

TEST_F(LuaResourcesTest, MasterVolumeQueryIsNotAScriptFunction)
{
	run("seen = res.getMasterVolume == nil\n"
		"locale = res.getLocale()\n");
	EXPECT_TRUE(state->globals().getBoolean("seen"));
	EXPECT_EQ("en_EN", global("locale"));
}

TEST_F(LuaResourcesTest, DrawSpritePutsThePivotWhereAsked)
{
	run("res.createSpriteSheet('gfx/menu.dat', 'not a flag')\n");
	struct Case
	{
		const char* call;
		float x, y, width, height;	// the drawn rectangle
	};
	const Case cases[] = {
		{"res.drawSprite('ball', 10, 20)", 5, 16, 20, 10},
		{"res:drawSprite('ball', 10, 20)", 5, 16, 20, 10},
		{"res.drawCompoSprite('ball', 10, 20)", 5, 16, 20, 10},
		{"res.drawSprite('ball', 10, 20, 'TOP', 'LEFT')", 10, 20, 20, 10},
		{"res.drawSprite('ball', 10, 20, 'LEFT', 'TOP')", 10, 20, 20, 10},
		{"res.drawSprite('ball', 10, 20, 'TOP', 'BOTTOM')", 5, 10, 20, 10},
		{"res.drawSprite('ball', 10, 20, 'TOP', 'LEFT', 30)", 10, 20, 20, 10},
		{"res.drawSprite('ball', 10, 20, 'TOP', 'LEFT', 30, 40)", 10, 20, 30, 40},
		{"res:drawSprite('ball', 10, 20, 'RIGHT', '', 30, 40)", -10, 16, 30, 40},
	};
	for (const Case& c : cases)
	{
		context->draws.clear();
		run(c.call);
		ASSERT_EQ(1u, context->draws.size()) << c.call;
		const toolkittest::Draw& d = context->draws[0];
		EXPECT_FLOAT_EQ(c.x, d.x) << c.call;
		EXPECT_FLOAT_EQ(c.y, d.y) << c.call;
		EXPECT_FLOAT_EQ(c.width, d.width) << c.call;
		EXPECT_FLOAT_EQ(c.height, d.height) << c.call;
	}
	context->draws.clear();
	EXPECT_NE(std::string::npos, errorOf("res.drawSprite('ball', 10, 20, 'MIDDLE')").find("Invalid anchor: MIDDLE"));
	EXPECT_TRUE(context->draws.empty());
}

TEST_F(LuaResourcesTest, SpriteQueriesAnswerInScriptNumbers)
{
	run("res.createSpriteSheet('gfx/menu.dat')\n"
		"res.createCompoSpriteSet('gfx/hud.dat', false)\n"
		"w, h = res.getSpriteBounds('ball')\n"
		"px, py = res:getSpritePivot('ball')\n"
		"qx, qy = res.getSpritePivot('box', 'ball')\n"
		"l, t, r, b = res.getCompoSpriteBounds('pair')\n"
		"data = res.getCompoSpriteData('pair')\n"
		"empty = res.getCompoSpriteData('ball')\n"
		"nw, nh = res.getSpriteBounds('nothing')\n"
		"nl, nt, nr, nb = res.getCompoSpriteBounds('nothing')\n");
	EXPECT_EQ(20, number("w"));
	EXPECT_EQ(10, number("h"));
	EXPECT_EQ(5, number("px"));
	EXPECT_EQ(4, number("py"));
	EXPECT_EQ(5, number("qx"));
	EXPECT_EQ(-20, number("l"));
	EXPECT_EQ(0, number("t"));
	EXPECT_EQ(10, number("r"));
	EXPECT_EQ(15, number("b"));
	EXPECT_EQ(0, number("nw") + number("nh") + number("nl") + number("nt") + number("nr") + number("nb"));

	const lua::LuaTable data = state->globals().getTable("data");
	EXPECT_EQ(2, data.size());
	const lua::LuaTable second = data.getTable(2);
	EXPECT_EQ("box", std::string(second.getString(1).c_str()));
	EXPECT_EQ(-20, second.getNumber(2));
	EXPECT_EQ(5, second.getNumber(3));
	EXPECT_EQ(0, state->globals().getTable("empty").size());
}

TEST_F(LuaResourcesTest, TextsAndFontsFromScripts)
{
	EXPECT_NE(std::string::npos, errorOf("res.getFontHeight()").find("No font is set while trying to get font height!"));
	run("res.createBitmapFont('fonts/big.dat')\n"
		"res.createSystemFont('system')\n"
		"res.useFont('big')\n"
		"res.createTextGroupSet('texts/basic.dat')\n"
		"res.loadLocale('basic', 'en_EN')\n"
		"title = res.getString('basic', 'title')\n"
		"width = res.getStringWidth('AB')\n"
		"height = res.getFontHeight()\n"
		"ascending = res.getFontMaxAscending()\n"
		"descending = res.getFontMaxDescending()\n"
		"leading = res.getFontLeading()\n"
		"tracking = res.getFontTracking()\n"
		"res.drawString('basic', 'ab', 100, 50)\n"
		"res.drawString('basic', 'ab', 100, 50, 'BASELINE', 'RIGHT')\n");
	EXPECT_EQ("Title", global("title"));
	EXPECT_EQ(19, number("width"));
	EXPECT_EQ(14, number("height"));
	EXPECT_EQ(9, number("ascending"));
	EXPECT_EQ(5, number("descending"));
	EXPECT_EQ(3, number("leading"));
	EXPECT_EQ(1, number("tracking"));
	ASSERT_EQ(4u, context->draws.size());
	// Without anchor words the text hangs from its top-left corner.
	EXPECT_FLOAT_EQ(100, context->draws[0].x);
	EXPECT_FLOAT_EQ(50, context->draws[0].y);
	EXPECT_FLOAT_EQ(81, context->draws[2].x);
	EXPECT_FLOAT_EQ(41, context->draws[2].y);

	run("res.releaseFont('fonts/big.dat')\n");
	EXPECT_NE(std::string::npos, errorOf("res.getStringWidth('AB')").find("No font is set while trying to get string width"));
}

TEST_F(LuaResourcesTest, ClipRectTruncatesTheSums)
{
	run("res.setClipRect(0.5, 0.5, 10.6, 10.6)");
	EXPECT_EQ(gr::Rect(0, 0, 11, 11), context->getRenderState2D().clip);
}

TEST_F(LuaResourcesTest, OpenUrlReachesTheLauncher)
{
	// A stand-in opener first on PATH records the argument it was given.
	const std::string record = folder.file("opened.txt");
	const std::string opener = folder.write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + "'\n");
	chmod(opener.c_str(), 0755);
	const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
	setenv("PATH", (folder.file("bin") + ":" + oldPath).c_str(), 1);
	run("opened = res.openURL('https://example.org/levels?id=7')\n"
		"refused = res.openURL('file:///etc/passwd')\n");
	setenv("PATH", oldPath.c_str(), 1);
	EXPECT_TRUE(state->globals().getBoolean("opened"));
	EXPECT_FALSE(state->globals().getBoolean("refused"));
	EXPECT_EQ("https://example.org/levels?id=7", folder.read("opened.txt"));
}

TEST_F(LuaResourcesTest, FunctionsAreDisarmedWithTheObject)
{
	run("keep = res.getLocale\n");
	res.reset();
	EXPECT_EQ("Script called a function of a native object that no longer exists", errorOf("keep()"));
}

TEST_F(LuaResourcesTest, ArgumentsOfTheWrongTypeAreRefused)
{
	run("res.createSpriteSheet('gfx/menu.dat')");
	struct Case
	{
		const char* call;
		const char* error;	// the start of the message; the call stack follows
	};
	const Case cases[] = {
		{"res.setPath(3)", "Excepted type STRING at stack position 1 but found NUMBER"},
		{"res:setPath('gfx')", "Excepted type STRING at stack position 1 but found TABLE"},
		{"res:getLocale(1) res.useFont()", "Excepted type STRING at stack position 1 but found INVALID"},
		{"res.getString('a')", "Excepted type STRING at stack position 2 but found INVALID"},
		{"res.createSpriteSheet()", "Excepted type STRING at stack position 1 but found INVALID"},
		{"res.playAudio(1)", "Excepted type STRING at stack position 1 but found NUMBER"},
		{"res.setClipRect(1, 2, 3)", "Excepted type NUMBER at stack position 4 but found INVALID"},
		{"res.drawSprite('ball', 1, 2, 3)", "Excepted type STRING at stack position 4 but found NUMBER"},
	};
	for (const Case& c : cases)
	{
		context->draws.clear();
		EXPECT_EQ(0u, errorOf(c.call).find(c.error)) << c.call << ": " << errorOf(c.call);
		EXPECT_TRUE(context->draws.empty()) << c.call;
	}
}

} // namespace
