/*
 * Builds a TGA file as a byte string from a picture. Colour-mapped files first get a list of
 * distinct colours, which is written as the map and then searched for each pixel's index. Header,
 * ID, map and rows are appended in file order, and each row is encoded alone.
 */
#include "ImageWriters.h"
#include <algorithm>
#include <stdexcept>

namespace imgtest
{

namespace
{

std::string tgaPixel(const TgaLayout& layout, const std::vector<uint32_t>& colors, uint32_t c)
{
	switch (layout.depth)
	{
	case 8:
		if (layout.mapBits == 0)
			return std::string(1, char((c >> 16) & 255));
		// The position in colors is the map index. It fits in one byte because tgaFile refuses
		// more than 256 colours.
		return std::string(1, char(std::find(colors.begin(), colors.end(), c) - colors.begin()));
	case 16: return packPixel(c, gr::SurfaceFormat::R5G5B5);
	case 24: return packPixel(c, gr::SurfaceFormat::R8G8B8);
	default: return packPixel(c, gr::SurfaceFormat::A8R8G8B8);
	}
}

/** Runs of two or more equal pixels as run packets, the rest as raw packets; never across rows. */
std::string rleRow(const std::vector<std::string>& pixels)
{
	std::string out;
	size_t i = 0;
	while (i < pixels.size())
	{
		size_t run = 1;
		while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i])
			++run;
		if (run >= 2)
		{
			// The low seven bits hold the length less one: 3 pixels give 0x82, the limit of 128
			// gives 0xFF.
			out += char(0x80 | (run - 1));
			out += pixels[i];
			i += run;
			continue;
		}
		// A raw packet stops before a pixel that equals its successor, leaving the pair to a run
		// packet: A B B becomes 00 A 81 B.
		size_t raw = 1;
		while (i + raw < pixels.size() && raw < 128 &&
			!(i + raw + 1 < pixels.size() && pixels[i + raw] == pixels[i + raw + 1]))
			++raw;
		out += char(raw - 1);
		for (size_t k = 0; k < raw; ++k)
			out += pixels[i + k];
		i += raw;
	}
	return out;
}

} // namespace

std::string tgaFile(const Picture& picture, const TgaLayout& layout)
{
	const bool mapped = layout.depth == 8 && layout.mapBits != 0;
	const std::vector<uint32_t> colors = distinctColors(picture);
	if (mapped && colors.size() > 256)
		throw std::invalid_argument("tgaFile: too many colours for a colour map");

	std::string map;
	if (mapped)
	{
		for (uint32_t c : colors)
		{
			switch (layout.mapBits)
			{
			case 15:
			case 16: map += packPixel(c, gr::SurfaceFormat::R5G5B5); break;
			case 24: map += packPixel(c, gr::SurfaceFormat::R8G8B8); break;
			default: map += packPixel(c, gr::SurfaceFormat::A8R8G8B8); break;
			}
		}
	}

	// With rle the types 1, 2 and 3 become 9, 10 and 11.
	const int imageType = (mapped ? 1 : layout.depth == 8 ? 3 : 2) + (layout.rle ? 8 : 0);
	std::string file;
	file += char(3);                         // image ID length
	file += char(mapped ? 1 : 0);
	file += char(imageType);
	putU16(file, 0);
	putU16(file, mapped ? unsigned(colors.size()) : 0);
	file += char(mapped ? layout.mapBits : 0);
	putU16(file, 0);
	putU16(file, 0);
	putU16(file, picture.width);
	putU16(file, picture.height);
	file += char(layout.depth);
	file += char((layout.topDown ? 0x20 : 0) | (layout.depth == 32 ? 8 : 0));
	// Must stay as long as the first header byte says, since the map or pixels are found by
	// skipping it.
	file += "id!";
	file += map;

	for (int r = 0; r < picture.height; ++r)
	{
		const int y = layout.topDown ? r : picture.height - 1 - r;
		std::vector<std::string> pixels;
		for (int x = 0; x < picture.width; ++x)
			pixels.push_back(tgaPixel(layout, colors, picture.at(x, y)));
		if (layout.rle)
		{
			file += rleRow(pixels);
		}
		else
		{
			for (const std::string& p : pixels)
				file += p;
		}
	}
	return file;
}

} // imgtest
