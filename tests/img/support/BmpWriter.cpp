/*
 * Builds a BMP in memory from back to front: colour table and rows first, then the information
 * header, whose size fields depend on them, and last the file header with the offset to the rows.
 * Indexed depths store positions in the list from distinctColors, the others pack each pixel with
 * packPixel.
 */
#include "ImageWriters.h"
#include <algorithm>
#include <stdexcept>

namespace imgtest
{

std::string bmpFile(const Picture& picture, int bits, int headerSize, bool topDown)
{
	const bool indexed = bits <= 8;
	const std::vector<uint32_t> colors = distinctColors(picture);
	if (indexed && colors.size() > (1u << bits))
		throw std::invalid_argument("bmpFile: too many colours for the depth");
	const bool core = headerSize == 12;
	const int tableEntries = !indexed ? 0 : (core ? 256 : int(colors.size()));

	std::string table;
	for (int i = 0; i < tableEntries; ++i)
	{
		const uint32_t c = i < int(colors.size()) ? colors[i] : 0;
		table += char(c & 255);
		table += char((c >> 8) & 255);
		table += char((c >> 16) & 255);
		if (!core)
			table += char(0);
	}

	// Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4 gives
	// 12.
	const int rowBytes = (picture.width * bits + 31) / 32 * 4;
	std::string rows;
	for (int r = 0; r < picture.height; ++r)
	{
		const int y = topDown ? r : picture.height - 1 - r;
		std::string row(rowBytes, '\0');
		for (int x = 0; x < picture.width; ++x)
		{
			const uint32_t c = picture.at(x, y);
			if (indexed)
			{
				const int index = int(std::find(colors.begin(), colors.end(), c) - colors.begin());
				const int bit = x * bits;
				// The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
				// 1 by 0.
				row[bit / 8] = char(row[bit / 8] | (index << (8 - bits - bit % 8)));
			}
			else
			{
				const gr::SurfaceFormat::SurfaceFormatType f = bits == 16 ? gr::SurfaceFormat::R5G5B5
					: bits == 24 ? gr::SurfaceFormat::R8G8B8 : gr::SurfaceFormat::X8R8G8B8;
				row.replace(size_t(x) * bits / 8, bits / 8, packPixel(c, f));
			}
		}
		rows += row;
	}

	std::string info;
	putU32(info, headerSize);
	if (core)
	{
		putU16(info, picture.width);
		putU16(info, picture.height);
		putU16(info, 1);
		putU16(info, bits);
	}
	else
	{
		putU32(info, picture.width);
		putU32(info, topDown ? uint32_t(-picture.height) : uint32_t(picture.height));
		putU16(info, 1);
		putU16(info, bits);
		putU32(info, 0);
		putU32(info, uint32_t(rows.size()));
		putU32(info, 2835);
		putU32(info, 2835);
		putU32(info, indexed ? uint32_t(tableEntries) : 0);
		putU32(info, 0);
		// The fields above fill 40 bytes; a 64-byte header gets 24 zero bytes more.
		info.resize(headerSize, '\0');
	}

	std::string file = "BM";
	// 14 is the file header: 2 letters and three 4-byte fields.
	const uint32_t offset = uint32_t(14 + info.size() + table.size());
	putU32(file, uint32_t(offset + rows.size()));
	putU32(file, 0);
	putU32(file, offset);
	return file + info + table + rows;
}

} // imgtest
