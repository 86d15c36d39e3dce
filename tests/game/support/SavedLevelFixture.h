#ifndef ZO_TESTS_GAME_SAVEDLEVELFIXTURE_H
#define ZO_TESTS_GAME_SAVEDLEVELFIXTURE_H

#include "DemoFixture.h"
#include "LevelDump.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace gametest
{

/**
 * The demo, played and saved before the world has stepped: its levels started, chosen
 * from the menu and saved with Escape without a step between, and what was saved read
 * as dumpTable writes it.
 */
class SavedLevelFixture : public DemoFixture
{
protected:
	/** A frame without a physics step: the level stands as it was built. */
	void still() { app->update(0.f, context, 0); }

	void pressStill(framework::App::KeyType key)
	{
		app->keyDown(key);
		app->keyUp(key);
		still();
	}

	void chooseStill(int row)
	{
		pressStill(framework::App::KEY_F10);
		app->mouseMove(240, 124 + 28 * (row - 1) + 14);
		pressStill(framework::App::KEY_LBUTTON);
	}

	/** Starts the demo on level index of its menu by the player's tap, before the world's first step. */
	void startStill(int index)
	{
		writeDocument("settings.lua", "level = " + std::to_string(index) + "\nintroSeen = true\n");
		start();
		still();
		still();
		app->mouseMove(100, 200);
		pressStill(framework::App::KEY_LBUTTON);
	}

	/** Serves level as the level of the day and starts the demo on it, before the world's first step. */
	void startOfTheDayStill(const std::string& level)
	{
		removeSavedCopies();
		serveLevelOfTheDay(level, [this] { startStill(1); });
		still();
		still();
	}

	/** Fails, naming what and the lines that differ, where found does not hold the level expected holds. */
	void expectSame(const std::string& expected, const std::string& found, bool nearly, const char* what)
	{
		const std::string lines = differences(expected, found, nearly);
		EXPECT_TRUE(lines.empty()) << what << " (- expected, + found):\n" << lines;
	}

	std::string dumpOf(const std::string& expression)
	{
		run(s_dumpFunction);
		run("dumped = dumpTable(" + expression + ")");
		return host()->getString("dumped").c_str();
	}

	/** The table a level text makes, as dumpTable writes it. */
	std::string dumpOfText(const std::string& text)
	{
		lua::LuaTable level(host()->luaState());
		host()->luaState()->compile(text.c_str(), static_cast<int>(text.size()), "saved level", &level,
			lua::LuaState::CHUNK_SOURCE_ONLY);
		host()->setTable("textLevel", level);
		return dumpOf("textLevel");
	}

	/** Each block definition's strength in blockTable, as dumpTable writes it, by the definition's name. */
	std::map<std::string, std::string> definitionStrengths()
	{
		run("strengths = {} for name, d in _G.pairs(blockTable.blocks) do strengths[name] = d.strength end");
		std::map<std::string, std::string> strengths;
		for (const auto& [path, value] : linesOf(dumpOf("strengths")))
		{
			// ["wood_box"] as wood_box.
			if (path.size() > 4)
				strengths[path.substr(2, path.size() - 4)] = value;
		}
		return strengths;
	}

	/** The saved level of the settings file as it is on the disk now, as dumpTable writes it. */
	std::string savedLevelOnDisk()
	{
		lua::LuaTable settings(host()->luaState());
		const std::string text = readDocument("settings.lua");
		host()->luaState()->compile(text.c_str(), static_cast<int>(text.size()), "settings", &settings,
			lua::LuaState::CHUNK_SOURCE_ONLY);
		host()->setTable("settingsOnDisk", settings);
		return dumpOf("settingsOnDisk.savedLevel");
	}

	/** Escape before the world steps: the level saved, as its file's table; a save that wrote nothing fails. */
	std::string escape()
	{
		std::filesystem::remove(docs() + "edited_level.lua");
		pressStill(framework::App::KEY_ESCAPE);
		return dumpOfText(folder.read("docs/edited_level.lua"));
	}

	/**
	 * The level that startLevel plays goes: Escape, the copy in the settings, row 3,
	 * Escape again, and a new start with row 3, which goes on running. Gives the first save.
	 */
	std::string roundTrip(const std::function<void()>& startLevel)
	{
		startLevel();
		const std::string first = escape();
		expectSame(first, dumpOf("settings.savedLevel"), false, "the settings' copy");
		EXPECT_NE(std::string::npos, first.find("[\"world\"][\"ground\"]")) << "nothing was saved";

		chooseStill(3);
		EXPECT_TRUE(isTrue("settings.level == 3"));
		expectSame(first, dumpOf("settings.savedLevel"), false, "the copy row 3 played");
		const std::string second = escape();
		expectSame(first, second, true, "saved again from row 3");
		expectSame(second, dumpOf("settings.savedLevel"), false, "the settings' copy, saved again");

		app.reset();
		start();
		still();
		still();
		expectSame(second, dumpOf("settings.savedLevel"), false, "the copy at the next start");
		chooseStill(3);
		EXPECT_TRUE(isTrue("settings.level == 3"));
		const std::string third = escape();
		expectSame(first, third, true, "saved again from row 3 at the next start");
		expectSame(third, dumpOf("settings.savedLevel"), false, "the settings' copy at the next start");
		return first;
	}
};

} // namespace gametest

#endif
