#include <gr/PVRTCDecoder.h>
#include <gr/GraphicsException.h>
#include <lang/Format.h>
#include <vector>

namespace gr
{

namespace
{

/** Colour of a block: red, green and blue in 5 bits, alpha in 4 bits. */
struct BlockColour
{
	int channel[4];
};

/** Modulation weights out of 8 for the four 2-bit values; punch-through replaces 3/8 and 5/8 with 4/8. */
const int kWeights[4] = {0, 3, 5, 8};
const int kPunchThroughWeights[4] = {0, 4, 4, 8};

/** Marks a pixel whose 2 bpp weight comes from its neighbours, in the modulation map. */
const uint8_t kUnstored = 0x80;
/** Marks a punch-through pixel (alpha 0), in the modulation map. */
const uint8_t kPunchThrough = 0x40;
const uint8_t kWeightMask = 0x0F;

/** How the unstored pixels of an interpolated 2 bpp block are filled. */
enum FillMode
{
	FILL_BOTH = 0,
	FILL_HORIZONTAL = 1,
	FILL_VERTICAL = 2
};

bool isPowerOfTwo(int n)
{
	return n > 0 && (n & (n - 1)) == 0;
}

uint32_t readWord(const uint8_t* p)
{
	return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int widen4(int v)
{
	return (v << 1) | (v >> 3);
}

int widen3(int v)
{
	return (v << 2) | (v >> 1);
}

/**
 * Colour A: the low half of the colour word without its mode bit. Opaque (bit 15) it is
 * R5 G5 B4; translucent it is A3 R4 G4 B3. Colour B, the high half, has one more bit of
 * blue: R5 G5 B5 or A3 R4 G4 B4.
 */
BlockColour colourA(uint32_t word)
{
	BlockColour c;
	if (word & 0x8000u)
	{
		c.channel[0] = int((word >> 10) & 31);
		c.channel[1] = int((word >> 5) & 31);
		c.channel[2] = widen4(int((word >> 1) & 15));
		c.channel[3] = 15;
	}
	else
	{
		c.channel[0] = widen4(int((word >> 8) & 15));
		c.channel[1] = widen4(int((word >> 4) & 15));
		c.channel[2] = widen3(int((word >> 1) & 7));
		c.channel[3] = int((word >> 12) & 7) << 1;
	}
	return c;
}

BlockColour colourB(uint32_t word)
{
	BlockColour c;
	if (word & 0x80000000u)
	{
		c.channel[0] = int((word >> 26) & 31);
		c.channel[1] = int((word >> 21) & 31);
		c.channel[2] = int((word >> 16) & 31);
		c.channel[3] = 15;
	}
	else
	{
		c.channel[0] = widen4(int((word >> 24) & 15));
		c.channel[1] = widen4(int((word >> 20) & 15));
		c.channel[2] = widen4(int((word >> 16) & 15));
		c.channel[3] = int((word >> 28) & 7) << 1;
	}
	return c;
}

/**
 * Position of block (bx, by) in the data: the bits of y and x interleaved, y first, up to
 * the shorter side; the remaining bits of the longer side's coordinate above them.
 */
size_t blockOffset(int bx, int by, int blocksX, int blocksY)
{
	const int shorter = blocksX < blocksY ? blocksX : blocksY;
	size_t index = 0;
	int shift = 0;
	for (int bit = 1; bit < shorter; bit <<= 1, shift += 2)
	{
		if (by & bit)
			index |= size_t(1) << shift;
		if (bx & bit)
			index |= size_t(1) << (shift + 1);
	}
	const int longerCoordinate = blocksX > blocksY ? bx : by;
	index |= size_t(longerCoordinate / shorter) << shift;
	return index * 8;
}

int wrap(int v, int n)
{
	return ((v % n) + n) % n;
}

/** The lower block and the weight of the upper one for a pixel coordinate, blocks sampled at their centre column or row. */
void interpolationPoint(int pixel, int blockSize, int blocks, int* lower, int* upper, int* fraction)
{
	const int shifted = pixel - blockSize / 2;
	const int block = shifted >= 0 ? shifted / blockSize : -((-shifted + blockSize - 1) / blockSize);
	*fraction = shifted - block * blockSize;
	*lower = wrap(block, blocks);
	*upper = wrap(block + 1, blocks);
}

} // namespace

PVRTCDecoder::PVRTCDecoder(const SurfaceFormat& format, int width, int height) :
	m_format(format),
	m_width(width),
	m_height(height),
	m_twoBit(false),
	m_blockWidth(4),
	m_blocksX(0),
	m_blocksY(0)
{
	if (!isPVRTC(format))
		lang::throwError<GraphicsException>(lang::Format("Cannot decode {0} as PVRTC", format.toString()));
	if (!isPowerOfTwo(width) || !isPowerOfTwo(height) || width > MAX_SIZE || height > MAX_SIZE)
		lang::throwError<GraphicsException>(lang::Format("PVRTC image size {0,#}x{1,#} is not a power of two up to {2}",
			width, height, MAX_SIZE));
	m_twoBit = format.type() == SurfaceFormat::RGB_PVRTC_GL_2BPP || format.type() == SurfaceFormat::RGBA_PVRTC_GL_2BPP;
	m_blockWidth = m_twoBit ? 8 : 4;
	// Two blocks a side at least: the upscaling needs a neighbour in each direction.
	m_blocksX = width > 2 * m_blockWidth ? width / m_blockWidth : 2;
	m_blocksY = height > 8 ? height / 4 : 2;
}

bool PVRTCDecoder::isPVRTC(const SurfaceFormat& format)
{
	switch (format.type())
	{
	case SurfaceFormat::RGB_PVRTC_GL_2BPP:
	case SurfaceFormat::RGBA_PVRTC_GL_2BPP:
	case SurfaceFormat::RGB_PVRTC_GL_4BPP:
	case SurfaceFormat::RGBA_PVRTC_GL_4BPP:
		return true;
	default:
		return false;
	}
}

size_t PVRTCDecoder::dataSize() const
{
	return size_t(m_blocksX) * size_t(m_blocksY) * 8;
}

void PVRTCDecoder::decode(const void* srcVoid, size_t srcBytes, uint32_t* out, size_t outPixels) const
{
	if (srcVoid == nullptr || srcBytes < dataSize())
		lang::throwError<GraphicsException>(lang::Format("PVRTC data of {0,#} bytes is too short for a {1,#}x{2,#} image of {3,#} bytes",
			int64_t(srcVoid ? srcBytes : 0), m_width, m_height, int64_t(dataSize())));
	if (out == nullptr || outPixels < size_t(m_width) * size_t(m_height))
		lang::throwError<GraphicsException>(lang::Format("Room for {0,#} pixels cannot hold a {1,#}x{2,#} PVRTC image",
			int64_t(out ? outPixels : 0), m_width, m_height));

	const uint8_t* src = static_cast<const uint8_t*>(srcVoid);
	const int mapWidth = m_blocksX * m_blockWidth;
	const int mapHeight = m_blocksY * 4;
	const size_t blockCount = size_t(m_blocksX) * size_t(m_blocksY);
	std::vector<BlockColour> colours[2] = {std::vector<BlockColour>(blockCount), std::vector<BlockColour>(blockCount)};
	// Each pixel's weight of colour B out of 8, with the punch-through and unstored marks.
	std::vector<uint8_t> modulation(size_t(mapWidth) * size_t(mapHeight));
	std::vector<uint8_t> fillModes(m_twoBit ? blockCount : 0);

	for (int by = 0; by < m_blocksY; ++by)
	{
		for (int bx = 0; bx < m_blocksX; ++bx)
		{
			const uint8_t* block = src + blockOffset(bx, by, m_blocksX, m_blocksY);
			uint32_t bits = readWord(block);
			const uint32_t colourWord = readWord(block + 4);
			const size_t blockIndex = size_t(by) * m_blocksX + bx;
			colours[0][blockIndex] = colourA(colourWord);
			colours[1][blockIndex] = colourB(colourWord);
			const bool modeBit = (colourWord & 1u) != 0;
			uint8_t* row = modulation.data() + size_t(by) * 4 * mapWidth + size_t(bx) * m_blockWidth;

			if (!m_twoBit)
			{
				for (int p = 0; p < 16; ++p)
				{
					const int value = int((bits >> (2 * p)) & 3u);
					uint8_t m = uint8_t(modeBit ? kPunchThroughWeights[value] : kWeights[value]);
					if (modeBit && value == 2)
						m |= kPunchThrough;
					row[size_t(p / 4) * mapWidth + p % 4] = m;
				}
			}
			else if (!modeBit)
			{
				// One bit a pixel: colour A or colour B.
				for (int p = 0; p < 32; ++p)
					row[size_t(p / 8) * mapWidth + p % 8] = ((bits >> p) & 1u) ? 8 : 0;
			}
			else
			{
				// Two bits for each pixel of a checkerboard. The low bits of the first value
				// and of the one at (4, 2) choose how the other pixels are filled; those two
				// values then take their high bit twice.
				FillMode fill = FILL_BOTH;
				if (bits & 1u)
				{
					fill = (bits & (1u << 20)) ? FILL_VERTICAL : FILL_HORIZONTAL;
					bits = (bits & ~(1u << 20)) | ((bits >> 1) & (1u << 20));
				}
				bits = (bits & ~1u) | ((bits >> 1) & 1u);
				fillModes[blockIndex] = uint8_t(fill);
				int stored = 0;
				for (int y = 0; y < 4; ++y)
				{
					for (int x = 0; x < 8; ++x)
					{
						if ((x + y) % 2 == 0)
						{
							row[size_t(y) * mapWidth + x] = uint8_t(kWeights[(bits >> (2 * stored)) & 3u]);
							++stored;
						}
						else
						{
							row[size_t(y) * mapWidth + x] = kUnstored;
						}
					}
				}
			}
		}
	}

	if (m_twoBit)
	{
		// Sides are even, so the neighbours of an unstored pixel, across blocks and edges
		// too, are always stored ones.
		for (int y = 0; y < mapHeight; ++y)
		{
			for (int x = 0; x < mapWidth; ++x)
			{
				uint8_t& m = modulation[size_t(y) * mapWidth + x];
				if (m != kUnstored)
					continue;
				const int left = modulation[size_t(y) * mapWidth + wrap(x - 1, mapWidth)];
				const int right = modulation[size_t(y) * mapWidth + wrap(x + 1, mapWidth)];
				const int up = modulation[size_t(wrap(y - 1, mapHeight)) * mapWidth + x];
				const int down = modulation[size_t(wrap(y + 1, mapHeight)) * mapWidth + x];
				switch (fillModes[size_t(y / 4) * m_blocksX + x / 8])
				{
				case FILL_HORIZONTAL:
					m = uint8_t((left + right + 1) / 2);
					break;
				case FILL_VERTICAL:
					m = uint8_t((up + down + 1) / 2);
					break;
				default:
					m = uint8_t((left + right + up + down + 2) / 4);
					break;
				}
			}
		}
	}

	const bool opaque = m_format.type() == SurfaceFormat::RGB_PVRTC_GL_2BPP ||
		m_format.type() == SurfaceFormat::RGB_PVRTC_GL_4BPP;
	// Upscaling weighs four blocks by (side - f) and f in each direction; blending by
	// weights out of 8: a channel c in 5 bits arrives as c * scale.
	const int scale = m_blockWidth * 4 * 8;
	const size_t columns = size_t(m_width);
	std::vector<int> columnLower(columns);
	std::vector<int> columnUpper(columns);
	std::vector<int> columnFraction(columns);
	for (int x = 0; x < m_width; ++x)
		interpolationPoint(x, m_blockWidth, m_blocksX, &columnLower[size_t(x)], &columnUpper[size_t(x)],
			&columnFraction[size_t(x)]);

	for (int y = 0; y < m_height; ++y)
	{
		int rowLower;
		int rowUpper;
		int fy;
		interpolationPoint(y, 4, m_blocksY, &rowLower, &rowUpper, &fy);
		for (int x = 0; x < m_width; ++x)
		{
			const int fx = columnFraction[size_t(x)];
			const size_t corner[4] = {
				size_t(rowLower) * m_blocksX + columnLower[size_t(x)],
				size_t(rowLower) * m_blocksX + columnUpper[size_t(x)],
				size_t(rowUpper) * m_blocksX + columnLower[size_t(x)],
				size_t(rowUpper) * m_blocksX + columnUpper[size_t(x)]};
			const int cornerWeight[4] = {
				(m_blockWidth - fx) * (4 - fy), fx * (4 - fy), (m_blockWidth - fx) * fy, fx * fy};
			const uint8_t m = modulation[size_t(y) * mapWidth + x];
			const int weightB = m & kWeightMask;

			int value[4];
			for (int c = 0; c < 4; ++c)
			{
				int a = 0;
				int b = 0;
				for (int k = 0; k < 4; ++k)
				{
					a += colours[0][corner[k]].channel[c] * cornerWeight[k];
					b += colours[1][corner[k]].channel[c] * cornerWeight[k];
				}
				value[c] = a * (8 - weightB) + b * weightB;
			}
			// 5 bits widen to 8 as (c << 3) | (c >> 2), that is c * 33 / 4; 4 bits as c * 17.
			const uint32_t red = uint32_t(value[0] * 33 / (4 * scale));
			const uint32_t green = uint32_t(value[1] * 33 / (4 * scale));
			const uint32_t blue = uint32_t(value[2] * 33 / (4 * scale));
			uint32_t alpha = uint32_t(value[3] * 17 / scale);
			if (opaque)
				alpha = 255;
			else if (m & kPunchThrough)
				alpha = 0;
			out[size_t(y) * m_width + x] = alpha << 24 | red << 16 | green << 8 | blue;
		}
	}
}

} // gr
