#include "ImageFuzz.h"
#include <img/ImageReader.h>
#include <io/ByteArrayInputStream.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>
#include <vector>

namespace fuzz
{

namespace
{

// A surface the harness itself would have to allocate beyond this is skipped:
// a 16384 x 16384 side is legal, but that memory is the caller's, not the reader's.
const int64_t s_maxSurfaceBytes = 64 << 20;

}

void readImage(const uint8_t* data, size_t size, io::FileFormat kind)
{
	try
	{
		io::ByteArrayInputStream in(data, static_cast<int>(size));
		lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, kind);
		const gr::SurfaceFormat own = reader->format();
		const gr::SurfaceFormat dst = own.type() == gr::SurfaceFormat::ETC1_RGB_4BPP ? own
			: gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8);
		std::vector<uint8_t> pixels;
		for (int level = 0; level < reader->mipLevels(); ++level)
		{
			const int width = reader->surfaceWidth();
			const int height = reader->surfaceHeight();
			const int64_t bytes = dst.getMemoryUsage(width, height);
			if (bytes > s_maxSurfaceBytes)
				return;
			pixels.assign(static_cast<size_t>(bytes), 0);
			reader->readSurface(pixels.data(), static_cast<int>(dst.getMemoryUsage(width, 1)), width, height, dst,
				nullptr, gr::SurfaceFormat());
		}
	}
	catch (const lang::Exception&)
	{
	}
}

} // fuzz
