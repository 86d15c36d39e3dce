#ifndef DATATOOL_FONTBUILDER_H
#define DATATOOL_FONTBUILDER_H

#include <string>

namespace datatool
{

/**
 * Draws a bitmap font chunk file from a TrueType font through FreeType,
 * as a description text says:
 *
 *     font DejaVuSans-Bold.ttf     the font file, found in the font folder
 *     size 20                      pixel size
 *     characters 32-126 0xA0-0xFF  code points (ranges or single ones, up to 0xFFFF)
 *     colour ffffff                optional, white when left out
 *     shadow 000000                optional: a copy one pixel down and right
 *     tracking 0                   optional, 0 when left out
 *     leading 2                    optional, 0 when left out
 *     image big.png                optional: the glyph picture, written beside the output
 *                                  (the output's name with ".png" when left out)
 *
 * Each glyph's box is its advance wide and the font's line high, with the
 * baseline at the font's ascender, so the engine's pen advances by exactly
 * the box. Characters the font lacks are left out.
 */
class FontBuilder
{
public:
	/** Throws lang::Exception naming the file and line of a fault. */
	static void build(const std::string& descriptionPath, const std::string& fontFolder, const std::string& outPath);
};

} // datatool

#endif
