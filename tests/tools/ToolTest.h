#ifndef TOOLS_TESTS_TOOLTEST_H
#define TOOLS_TESTS_TOOLTEST_H

#include <PngImage.h>
#include <ToolkitTest.h>
#include <support/TempFolder.h>
#include <string>

namespace tooltest
{

using toolkittest::errorOf;
using toolkittest::str;

/** A picture of one colour with a darker first column, so a misplaced copy shows. */
inline datatool::PngImage picture(int width, int height, uint32_t argb)
{
	datatool::PngImage image(width, height);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x)
			image.setPixel(x, y, x == 0 ? (argb & 0xFF000000u) | ((argb & 0xFEFEFE) >> 1) : argb);
	return image;
}

/** A faulty source and the message that names its fault. */
struct SourceFault
{
	std::string text;
	std::string message;
};

/** True when the message holds the part. */
inline bool contains(const std::string& message, const std::string& part)
{
	return message.find(part) != std::string::npos;
}

} // tooltest

#endif
