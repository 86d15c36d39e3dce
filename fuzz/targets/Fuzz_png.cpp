// PNG files through the image reader. libpng drops a file whose chunk
// checksums are wrong before it looks at the chunk, so nearly every mutated
// input would end there: the harness first rewrites the checksum of each
// whole chunk, letting the mutations reach the reader and libpng's decoding.
#include <ImageFuzz.h>
#include <zlib.h>
#include <vector>

namespace
{

uint32_t bigEndian32(const uint8_t* p)
{
	return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void fixChunkChecksums(std::vector<uint8_t>& png)
{
	const size_t signatureBytes = 8;
	size_t at = signatureBytes;
	while (at + 12 <= png.size())
	{
		const uint32_t length = bigEndian32(&png[at]);
		if (length > png.size() - at - 12)
			return;
		const uLong crc = crc32(crc32(0L, Z_NULL, 0), &png[at + 4], static_cast<uInt>(length + 4));
		uint8_t* field = &png[at + 8 + length];
		for (int i = 0; i < 4; ++i)
			field[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
		at += 12 + length;
	}
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::vector<uint8_t> png(data, data + size);
	fixChunkChecksums(png);
	fuzz::readImage(png.data(), png.size(), io::FILEFORMAT_PNG);
	return 0;
}
