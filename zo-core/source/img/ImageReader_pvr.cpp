/*
 * Reads a PVR texture completely: the header is parsed and checked, then the mip levels of each
 * face are copied into m_surfaces in the file's own format, without conversion. The pixel type
 * number picks the format, levelSide gives the sides of each level, and the total size goes
 * through checkAvailable before the surfaces are allocated.
 */
#include <img/ImageReader.h>
#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <io/InputStream.h>
#include <lang/Exception.h>
#include <lang/Format.h>

namespace img
{

namespace
{

enum
{
	PVR_HEADER_BYTES = 52,
	PVR_FLAG_ALPHA = 0x8000,
	PVR_PIXEL_TYPE_MASK = 0xFF
};

/** The format of a legacy pixel type number, UNKNOWN for one we cannot read. */
gr::SurfaceFormat::SurfaceFormatType pvrFormat(uint32_t flags)
{
	const bool alpha = (flags & PVR_FLAG_ALPHA) != 0;
	switch (flags & PVR_PIXEL_TYPE_MASK)
	{
	case 0x10: return gr::SurfaceFormat::R4G4B4A4;
	case 0x11: return gr::SurfaceFormat::R5G5B5A1;
	case 0x12: return gr::SurfaceFormat::A8B8G8R8;
	case 0x13: return gr::SurfaceFormat::R5G6B5;
	case 0x15: return gr::SurfaceFormat::B8G8R8;
	case 0x16: return gr::SurfaceFormat::L8;
	case 0x17: return gr::SurfaceFormat::A8L8;
	// The alpha flag matters only for the two PVRTC types; the other numbers already settle
	// whether there is alpha.
	case 0x18: return alpha ? gr::SurfaceFormat::RGBA_PVRTC_GL_2BPP : gr::SurfaceFormat::RGB_PVRTC_GL_2BPP;
	case 0x19: return alpha ? gr::SurfaceFormat::RGBA_PVRTC_GL_4BPP : gr::SurfaceFormat::RGB_PVRTC_GL_4BPP;
	case 0x1A: return gr::SurfaceFormat::A8R8G8B8;
	case 0x36: return gr::SurfaceFormat::ETC1_RGB_4BPP;
	default: return gr::SurfaceFormat::UNKNOWN;
	}
}

// Halves the side once per level but never goes below 1, so a 16 x 4 texture has a level 3 of 2 x
// 1.
int levelSide(int side, int level)
{
	const int s = side >> level;
	return s > 1 ? s : 1;
}

} // namespace

void ImageReader::readHeader_pvr()
{
	uint8_t header[PVR_HEADER_BYTES];
	readFully(m_stream, header, 4);
	const uint32_t headerSize = getUInt32LE(header, 0);
	if (headerSize < PVR_HEADER_BYTES)
		lang::throwError<io::DataCorruptedException>(lang::Format("PVR texture {0} has invalid header size ({1,#})",
			m_stream->toString(), headerSize));
	readFully(m_stream, header + 4, PVR_HEADER_BYTES - 4);
	// Newer writers may add fields after the ones we know: pass over them.
	const long long extra = static_cast<long long>(headerSize) - PVR_HEADER_BYTES;
	checkAvailable(extra);
	if (extra > 0 && m_stream->skip(static_cast<int>(extra)) != extra)
		lang::throwError<io::IOException>(lang::Format("Failed to read {0,#} bytes from {1}", extra, m_stream->toString()));

	const uint32_t height = getUInt32LE(header, 4);
	const uint32_t width = getUInt32LE(header, 8);
	// The file counts the levels below the largest one, so 0 means a single level. Widening before
	// the + 1 keeps 0xFFFFFFFF from wrapping to 0 and passing the check below.
	const long long levels = static_cast<long long>(getUInt32LE(header, 12)) + 1;
	const uint32_t flags = getUInt32LE(header, 16);
	const uint32_t faces = getUInt32LE(header, 48);

	const gr::SurfaceFormat::SurfaceFormatType type = pvrFormat(flags);
	if (type == gr::SurfaceFormat::UNKNOWN)
		lang::throwError<lang::Exception>(lang::Format("Unsupported surface format {0} while reading PVR texture: {1}",
			flags & PVR_PIXEL_TYPE_MASK, m_stream->toString()));
	checkSize(width, height);

	// A full chain halves the longer side down to 1: 256 allows 9 levels, 5 allows 3. This bound
	// also keeps the shift in levelSide below the width of an int.
	int maxLevels = 1;
	for (uint32_t side = width > height ? width : height; side > 1; side >>= 1)
		++maxLevels;
	if (levels > maxLevels)
		lang::throwError<io::DataCorruptedException>(lang::Format("PVR texture {0} has invalid mipmap count ({1,#})",
			m_stream->toString(), levels - 1));
	if (faces != 1 && faces != 6)
		lang::throwError<io::DataCorruptedException>(lang::Format("PVR texture {0} has invalid surface count ({1,#})",
			m_stream->toString(), faces));

	m_width = static_cast<int>(width);
	m_height = static_cast<int>(height);
	m_mipLevels = static_cast<int>(levels);
	m_bitsPerPixel = static_cast<int>(getUInt32LE(header, 24));
	m_format = gr::SurfaceFormat(type);
	m_paletteFormat = gr::SurfaceFormat();

	// Summed in 64 bits over one face, then multiplied by the faces, so that a large texture does
	// not wrap to a small total.
	long long total = 0;
	for (int level = 0; level < m_mipLevels; ++level)
		total += m_format.getMemoryUsage(levelSide(m_width, level), levelSide(m_height, level));
	checkAvailable(total * faces);

	m_surfaces.resize(m_mipLevels * static_cast<int>(faces));
	for (int face = 0; face < static_cast<int>(faces); ++face)
	{
		for (int level = 0; level < m_mipLevels; ++level)
		{
			// Levels run fastest: with 3 levels, level 0 of face 1 is surface 3. The data is read
			// in this same order, so the loops must not be swapped.
			Surface& surface = m_surfaces[face * m_mipLevels + level];
			surface.width = levelSide(m_width, level);
			surface.height = levelSide(m_height, level);
			const int bytes = static_cast<int>(m_format.getMemoryUsage(surface.width, surface.height));
			surface.data.resize(bytes);
			readFully(m_stream, surface.data.data(), bytes);
		}
	}
}

} // img
