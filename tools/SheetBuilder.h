#ifndef DATATOOL_SHEETBUILDER_H
#define DATATOOL_SHEETBUILDER_H

#include <string>

namespace datatool
{

/**
 * Builds a sprite sheet chunk file from PNG images and a layout text:
 *
 *     # comment
 *     image blocks.png                  the sheet picture, written beside the output
 *     sprite wood_box wood_box.png      a sprite from an image, pivot at its centre
 *     sprite ball ball.png 16 16        ... or at the given point inside it
 *
 * The images are read from imageFolder and packed onto one sheet picture,
 * each with its edge pixels repeated into the gap around it: stretched and
 * tiled sprites (sky, ground) are drawn filtered and would otherwise fade
 * out at their edges.
 */
class SheetBuilder
{
public:
	/** Throws lang::Exception naming the file and line of a fault. */
	static void build(const std::string& layoutPath, const std::string& imageFolder, const std::string& outPath);
};

} // datatool

#endif
