/*
 * Writes DIZ files: dizFile turns a picture into a plain payload, and dizFromPayload puts the
 * header before it and compresses it on request. dizFile then overwrites two header fields that
 * the inner call can't set in full.
 */
#include "ImageWriters.h"
#include <support/Huffman16Encoder.h>
#include <algorithm>
#include <stdexcept>

namespace imgtest
{

std::string dizFromPayload(int width, int height, int format, int paletteCount, const std::string& payload,
	bool compressed, int version)
{
	std::string file;
	putU16(file, version);
	putU16(file, width);
	putU16(file, height);
	putU16(file, format);
	putU16(file, paletteCount);
	putU16(file, compressed ? 2 : 0);
	putU16(file, 0);
	if (!compressed)
		return file + payload;

	std::vector<uint16_t> values;
	for (size_t i = 0; i < payload.size(); i += 2)
	{
		const unsigned lo = uint8_t(payload[i]);
		// An odd last byte gets a zero high byte: 01 02 03 becomes 0x0201, 0x0003.
		const unsigned hi = i + 1 < payload.size() ? uint8_t(payload[i + 1]) : 0;
		values.push_back(uint16_t(lo | hi << 8));
	}
	// The stream is preceded by its count of 16-bit values, not of bytes.
	putU32(file, uint32_t(values.size()));
	const std::vector<uint8_t> stream = testsupport::huffman16Encode(values);
	return file + std::string(stream.begin(), stream.end());
}

std::string dizFile(const Picture& picture, const DizLayout& layout)
{
	std::string payload;
	int paletteCount = 0;
	if (layout.palette)
	{
		const std::vector<uint32_t> colors = distinctColors(picture);
		// Each index is stored in one byte.
		if (colors.size() > 256)
			throw std::invalid_argument("dizFile: too many colours for a palette");
		paletteCount = int(colors.size());
		for (uint32_t c : colors)
			payload += packPixel(c, layout.format);
		for (uint32_t c : picture.argb)
			payload += char(std::find(colors.begin(), colors.end(), c) - colors.begin());
	}
	else
	{
		payload = packPixels(picture, layout.format);
	}
	std::string file = dizFromPayload(picture.width, picture.height, layout.format, paletteCount, payload,
		layout.compressed, layout.version);
	// setU16 replaces the whole flags field, so the compression bit has to be given again.
	setU16(file, 10, (layout.compressed ? 2 : 0) | layout.extraFlags);
	setU16(file, 12, layout.reserved);
	return file;
}

} // imgtest
