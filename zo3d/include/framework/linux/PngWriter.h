#ifndef FRAMEWORK_LINUX_PNGWRITER_H
#define FRAMEWORK_LINUX_PNGWRITER_H

#include <lang/String.h>

namespace framework
{

/** Writes screenshots. */
class PngWriter
{
public:
	/** rgba: height rows of width RGBA8 pixels, top row first. Throws io::IOException. */
	static void write(const lang::String& fileName, const unsigned char* rgba, int width, int height);
};

} // framework

#endif
