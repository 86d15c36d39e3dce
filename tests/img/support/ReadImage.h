#ifndef IMGTEST_READIMAGE_H
#define IMGTEST_READIMAGE_H

#include <gr/SurfaceFormat.h>
#include <io/FileFormat.h>
#include <cstdint>
#include <string>
#include <vector>

namespace imgtest
{

/** One delivered surface. */
struct Surface
{
	int width = 0;
	int height = 0;
	std::vector<uint8_t> bytes;
};

/** What a reader reported and delivered for a whole file. */
struct ReadResult
{
	gr::SurfaceFormat format;
	int mipLevels = 0;
	std::vector<Surface> surfaces;
};

/**
 * Reads every surface of the file bytes (held in a byte-array stream) in the
 * given destination format, with unpadded rows.
 */
ReadResult readImage(const std::string& bytes, io::FileFormat kind, gr::SurfaceFormat::SurfaceFormatType dstFormat);

/** The first surface as 0xAARRGGBB pixels, top row first. */
std::vector<uint32_t> readArgb(const std::string& bytes, io::FileFormat kind);

/**
 * The message of the lang::Exception that reading the whole file raises, "" when it
 * reads cleanly. isIO reports whether the exception was an io::IOException.
 */
std::string readError(const std::string& bytes, io::FileFormat kind, bool* isIO = nullptr);

/** The pattern with its "{}" (if any) replaced by the name the byte-array stream gives itself. */
std::string streamMessage(const std::string& pattern);

} // imgtest

#endif
