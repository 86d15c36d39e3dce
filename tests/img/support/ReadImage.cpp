/*
 * Runs the image reader over bytes in memory and returns what the tests compare. readImage decodes
 * one surface per mip level; readArgb reduces that to the first surface's pixels, and readError to
 * the exception's message. streamMessage builds the text readError is expected to return.
 */
#include "ReadImage.h"
#include <img/ImageReader.h>
#include <io/ByteArrayInputStream.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>

namespace imgtest
{

ReadResult readImage(const std::string& bytes, io::FileFormat kind, gr::SurfaceFormat::SurfaceFormatType dstFormat)
{
	io::ByteArrayInputStream in(bytes.data(), int(bytes.size()));
	lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, kind);
	ReadResult result;
	result.format = reader->format();
	result.mipLevels = reader->mipLevels();
	const gr::SurfaceFormat format(dstFormat);
	for (int level = 0; level < result.mipLevels; ++level)
	{
		Surface s;
		s.width = reader->surfaceWidth();
		s.height = reader->surfaceHeight();
		// The 0xCD fill makes bytes the reader leaves unwritten stand out from zeros.
		s.bytes.resize(size_t(format.getMemoryUsage(s.width, s.height)), 0xCD);
		const int pitch = int(format.getMemoryUsage(s.width, 1));
		reader->readSurface(s.bytes.data(), pitch, s.width, s.height, format, nullptr, gr::SurfaceFormat());
		result.surfaces.push_back(s);
	}
	return result;
}

std::vector<uint32_t> readArgb(const std::string& bytes, io::FileFormat kind)
{
	const ReadResult r = readImage(bytes, kind, gr::SurfaceFormat::A8R8G8B8);
	const std::vector<uint8_t>& b = r.surfaces.at(0).bytes;
	std::vector<uint32_t> argb;
	// Low byte first: 33 22 11 FF becomes 0xFF112233.
	for (size_t i = 0; i + 3 < b.size(); i += 4)
		argb.push_back(uint32_t(b[i]) | uint32_t(b[i + 1]) << 8 | uint32_t(b[i + 2]) << 16 | uint32_t(b[i + 3]) << 24);
	return argb;
}

std::string readError(const std::string& bytes, io::FileFormat kind, bool* isIO)
{
	try
	{
		readImage(bytes, kind, gr::SurfaceFormat::A8R8G8B8);
	}
	catch (const io::IOException& e)
	{
		if (isIO)
			*isIO = true;
		return e.getMessage().format().c_str();
	}
	catch (const lang::Exception& e)
	{
		if (isIO)
			*isIO = false;
		return e.getMessage().format().c_str();
	}
	// Without an exception the result is empty and isIO stays as the caller set it.
	return "";
}

std::string streamMessage(const std::string& pattern)
{
	std::string text = pattern;
	const size_t at = text.find("{}");
	// Just the first {} is replaced; a pattern without one comes back unchanged.
	if (at != std::string::npos)
		text.replace(at, 2, "ByteArrayInputStream");
	return text;
}

} // imgtest
