#ifndef DATATOOL_TEXTBUILDER_H
#define DATATOOL_TEXTBUILDER_H

#include <string>

namespace datatool
{

/**
 * Builds a localised text chunk file from a plain UTF-8 source with one
 * section per language:
 *
 *     [en_EN]
 *     TITLE = Blocks
 *     HELP = Drag the ball,\nlet go to throw
 *     [de_DE]
 *     ...
 *
 * The identifiers are those of the first section, in its order; every other
 * section must give each of them exactly once. In a text, "\n" stands for a
 * new line and "\\" for a backslash.
 */
class TextBuilder
{
public:
	/** Throws lang::Exception naming the file and line of a fault. */
	static void build(const std::string& sourcePath, const std::string& outPath);
};

} // datatool

#endif
