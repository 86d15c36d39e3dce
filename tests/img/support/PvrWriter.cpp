/*
 * Builds a PVR file: thirteen 4-byte header fields, 52 bytes in all, then the surfaces in the
 * order given. They are joined first because the header states their total size.
 */
#include "ImageWriters.h"

namespace imgtest
{

std::string pvrFile(const PvrLayout& layout, const std::vector<std::string>& surfaces)
{
	std::string data;
	for (const std::string& s : surfaces)
		data += s;

	std::string file;
	putU32(file, layout.headerSize);
	putU32(file, layout.height);
	putU32(file, layout.width);
	putU32(file, layout.mipCount);
	putU32(file, layout.flags);
	putU32(file, uint32_t(data.size()));
	putU32(file, layout.bitsPerPixel);
	putU32(file, 0x000000FF);
	putU32(file, 0x0000FF00);
	putU32(file, 0x00FF0000);
	putU32(file, 0xFF000000);
	file += "PVR!";
	putU32(file, layout.faces);
	// Non-zero filler makes up a longer header.
	if (layout.headerSize > 52)
		file += std::string(layout.headerSize - 52, '\x5A');
	return file + data;
}

} // imgtest
