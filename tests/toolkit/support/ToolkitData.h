#ifndef TOOLKIT_TESTS_TOOLKITDATA_H
#define TOOLKIT_TESTS_TOOLKITDATA_H

#include <ChunkWriter.h>
#include <support/TempFolder.h>
#include <string>
#include <vector>

namespace toolkittest
{

/**
 * A small game data folder: images, a sheet with two sprites, a composite
 * set built from them, a font and a text set in two languages, written in
 * the engine's chunk formats below folder/data.
 */
struct ToolkitData
{
	// sheet "gfx/menu.dat": ball (w 20, h 10, pivot 5, 4) and box (w 10, h 10, pivot 0, 0)
	static std::vector<datatool::chunk::SpriteRecord> menuSprites()
	{
		return {{"ball", 0, 0, 20, 10, 5, 4}, {"box", 32, 0, 10, 10, 0, 0}};
	}

	// composite "pair": box at (0, 0) and box at (-20, 5): 30 x 15, pivot (20, 0)
	static std::vector<datatool::chunk::CompoRecord> hudCompos()
	{
		return {{"pair", {{"box", 0, 0}, {"box", -20, 5}}}};
	}

	// font: tracking 1; A w10 h12 baseline 9, B w8 h14 baseline 9
	static std::vector<datatool::chunk::GlyphRecord> glyphs()
	{
		return {{65, 0, 0, 10, 12, 9}, {66, 10, 0, 8, 14, 9}};
	}

	static void write(const testsupport::TempFolder& folder)
	{
		using namespace datatool::chunk;
		folder.write("data/gfx/menu.png", "picture");
		folder.write("data/fonts/big.png", "picture");
		folder.write("data/gfx/menu.dat", sheetFile("menu.png", menuSprites()));
		folder.write("data/gfx/hud.dat", compoFile(hudCompos()));
		folder.write("data/fonts/big.dat", fontFile("big.png", 3, 1, glyphs()));
		folder.write("data/texts/basic.dat", textFile({"title", "ab"},
			{{"en_EN", {"Title", "AB"}}, {"de_DE", {"Titel", "BA"}}}));
	}
};

} // toolkittest

#endif
