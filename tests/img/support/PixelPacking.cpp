/*
 * Turns 0xAARRGGBB colours into little-endian pixel bytes by the channel masks in gr::FORMATDESC,
 * and writes the 16- and 32-bit fields the file writers use. packPixel shifts each channel into
 * its mask through place, and packPixels strings the results together without row padding.
 */
#include "ImageWriters.h"
#include <algorithm>
#include <stdexcept>

namespace imgtest
{

namespace
{

int bitCount(uint32_t v)
{
	int n = 0;
	// Each pass clears the lowest set bit, so the loop runs once per set bit.
	for (; v; v &= v - 1)
		++n;
	return n;
}

int lowestBit(uint32_t v)
{
	int n = 0;
	while (v && !(v & 1u))
	{
		v >>= 1;
		++n;
	}
	return n;
}

// Keeps the top bits of the channel: 0xAA in mask 0x7C00 is 0xAA >> 3 = 21, shifted by 10 to
// 0x5400. The mask must be contiguous and at most 8 bits wide.
uint32_t place(int value8, uint32_t mask)
{
	if (!mask)
		return 0;
	return (uint32_t(value8 >> (8 - bitCount(mask))) << lowestBit(mask)) & mask;
}

} // namespace

std::vector<uint32_t> distinctColors(const Picture& picture)
{
	std::vector<uint32_t> colors;
	for (uint32_t c : picture.argb)
		if (std::find(colors.begin(), colors.end(), c) == colors.end())
			colors.push_back(c);
	return colors;
}

std::string packPixel(uint32_t argb, gr::SurfaceFormat::SurfaceFormatType format)
{
	const gr::SurfaceFormatDesc& d = gr::FORMATDESC[format];
	// Zero passes the modulo test, so it is ruled out separately.
	if (d.bits % 8 != 0 || d.bits == 0 || d.bits > 32)
		throw std::invalid_argument("packPixel: not an integer format of whole bytes");
	const int a = int(argb >> 24);
	const int r = int(argb >> 16) & 255;
	const int g = int(argb >> 8) & 255;
	const int b = int(argb) & 255;
	uint32_t value;
	if (format == gr::SurfaceFormat::L8 || format == gr::SurfaceFormat::A8L8)
		value = place(r, 0xFF) | place(a, d.alphaMask);
	else
		value = place(r, d.redMask) | place(g, d.greenMask) | place(b, d.blueMask) | place(a, d.alphaMask);
	std::string out;
	for (int i = 0; i < d.bits / 8; ++i)
		out += char(value >> (8 * i));
	return out;
}

std::string packPixels(const Picture& picture, gr::SurfaceFormat::SurfaceFormatType format)
{
	std::string out;
	for (uint32_t c : picture.argb)
		out += packPixel(c, format);
	return out;
}

void putU16(std::string& out, unsigned value)
{
	out += char(value & 255);
	out += char((value >> 8) & 255);
}

void putU32(std::string& out, uint32_t value)
{
	putU16(out, value & 0xFFFF);
	putU16(out, value >> 16);
}

// The two bytes must exist already, since indexing doesn't grow the string.
void setU16(std::string& bytes, size_t offset, unsigned value)
{
	bytes[offset] = char(value & 255);
	bytes[offset + 1] = char((value >> 8) & 255);
}

void setU32(std::string& bytes, size_t offset, uint32_t value)
{
	setU16(bytes, offset, value & 0xFFFF);
	setU16(bytes, offset + 2, value >> 16);
}

} // imgtest
