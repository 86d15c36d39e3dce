// PNG decoding through the image reader beside libpng's simplified API on the same
// file (goal: the reader within 1.2 times libpng's time), and DIZ decoding throughput.

#include "ImageWriters.h"
#include <img/ImageReader.h>
#include <io/InputStream.h>
#include <benchmark/benchmark.h>
#include <support/KeptRuns.h>
#include <png.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

const int kSide = 1024;

/** Reads a block in place, so the benchmark measures decoding rather than copying the file. */
class MemoryStream : public io::InputStream
{
public:
	MemoryStream(const void* data, int size) : m_data(static_cast<const uint8_t*>(data)), m_size(size), m_pos(0) {}

	int read(void* buffer, int count) override
	{
		const int n = count < m_size - m_pos ? count : m_size - m_pos;
		if (n <= 0)
			return 0;
		memcpy(buffer, m_data + m_pos, n);
		m_pos += n;
		return n;
	}
	bool seek(int, SeekMode) override { return false; }
	int available() const override { return m_size - m_pos; }
	lang::String toString() const override { return "MemoryStream"; }

private:
	const uint8_t* m_data;
	int m_size;
	int m_pos;
};

/** A photo-like 1024 x 1024 picture: smooth colour with a little texture. */
const imgtest::Picture& picture()
{
	static imgtest::Picture p;
	if (p.argb.empty())
	{
		p.width = kSide;
		p.height = kSide;
		uint32_t noise = 12345;
		for (int y = 0; y < kSide; ++y)
			for (int x = 0; x < kSide; ++x)
			{
				noise = noise * 1103515245u + 12345u;
				const int n = int(noise >> 28);
				const int r = int(128 + 100 * std::sin(x * 0.01)) + n;
				const int g = int(128 + 100 * std::cos(y * 0.013)) + n;
				const int b = (x ^ y) & 255;
				const int a = 255 - ((x + y) >> 3 & 127);
				p.argb.push_back(uint32_t(a) << 24 | uint32_t(r & 255) << 16 | uint32_t(g & 255) << 8 | uint32_t(b));
			}
	}
	return p;
}

const std::vector<uint8_t>& pngBytes()
{
	static std::vector<uint8_t> bytes;
	if (bytes.empty())
	{
		std::vector<uint8_t> rgba;
		for (uint32_t c : picture().argb)
		{
			rgba.push_back(uint8_t(c >> 16));
			rgba.push_back(uint8_t(c >> 8));
			rgba.push_back(uint8_t(c));
			rgba.push_back(uint8_t(c >> 24));
		}
		png_image image;
		memset(&image, 0, sizeof(image));
		image.version = PNG_IMAGE_VERSION;
		image.width = kSide;
		image.height = kSide;
		image.format = PNG_FORMAT_RGBA;
		png_alloc_size_t size = 0;
		png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
		bytes.resize(size);
		if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr))
			bytes.clear();
		bytes.resize(size);
	}
	return bytes;
}

void BM_PngThroughReader(benchmark::State& state)
{
	const std::vector<uint8_t>& file = pngBytes();
	std::vector<uint8_t> out(size_t(kSide) * kSide * 4);
	const gr::SurfaceFormat rgba(gr::SurfaceFormat::A8B8G8R8);
	for (auto _ : state)
	{
		MemoryStream in(file.data(), int(file.size()));
		img::ImageReader reader(&in, io::FILEFORMAT_PNG);
		reader.readSurface(out.data(), kSide * 4, kSide, kSide, rgba, nullptr, gr::SurfaceFormat());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * int64_t(out.size()));
}
BENCHMARK(BM_PngThroughReader)->Unit(benchmark::kMillisecond);

void BM_PngSimplifiedApi(benchmark::State& state)
{
	const std::vector<uint8_t>& file = pngBytes();
	std::vector<uint8_t> out(size_t(kSide) * kSide * 4);
	for (auto _ : state)
	{
		png_image image;
		memset(&image, 0, sizeof(image));
		image.version = PNG_IMAGE_VERSION;
		if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
		{
			state.SkipWithError("libpng refused the file");
			break;
		}
		image.format = PNG_FORMAT_RGBA;
		png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * int64_t(out.size()));
}
BENCHMARK(BM_PngSimplifiedApi)->Unit(benchmark::kMillisecond);

const std::string& dizBytes(bool compressed)
{
	static std::map<bool, std::string> files;
	std::string& file = files[compressed];
	if (file.empty())
	{
		imgtest::DizLayout layout;
		layout.format = gr::SurfaceFormat::A8R8G8B8;
		layout.compressed = compressed;
		file = imgtest::dizFile(picture(), layout);
	}
	return file;
}

void dizDecode(benchmark::State& state, bool compressed, gr::SurfaceFormat::SurfaceFormatType format)
{
	const std::string& file = dizBytes(compressed);
	const gr::SurfaceFormat dst(format);
	std::vector<uint8_t> out(size_t(dst.getMemoryUsage(kSide, kSide)));
	const int pitch = int(dst.getMemoryUsage(kSide, 1));
	for (auto _ : state)
	{
		MemoryStream in(file.data(), int(file.size()));
		img::ImageReader reader(&in, io::FILEFORMAT_DIZ);
		reader.readSurface(out.data(), pitch, kSide, kSide, dst, nullptr, gr::SurfaceFormat());
		benchmark::ClobberMemory();
	}
	// Throughput counts the decoded pixels in the file's format.
	state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
	state.counters["file_bytes"] = double(file.size());
}

void BM_DizPlainSameFormat(benchmark::State& state) { dizDecode(state, false, gr::SurfaceFormat::A8R8G8B8); }
void BM_DizCompressedSameFormat(benchmark::State& state) { dizDecode(state, true, gr::SurfaceFormat::A8R8G8B8); }
void BM_DizPlainToR5G6B5(benchmark::State& state) { dizDecode(state, false, gr::SurfaceFormat::R5G6B5); }
BENCHMARK(BM_DizPlainSameFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DizCompressedSameFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DizPlainToR5G6B5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
	benchsupport::KeptRuns runs;
	if (!benchsupport::runBenchmarks(argc, argv, runs))
		return 1;
	const double reader = runs.time("BM_PngThroughReader");
	const double simplified = runs.time("BM_PngSimplifiedApi");
	if (reader > 0 && simplified > 0)
		std::printf("PNG 1024x1024 RGBA: reader / libpng simplified API time ratio %.3f (goal at most 1.2)\n",
			reader / simplified);
	for (const char* name : {"BM_DizPlainSameFormat", "BM_DizCompressedSameFormat", "BM_DizPlainToR5G6B5"})
	{
		const double throughput = runs.counter(name, "bytes_per_second");
		if (throughput > 0)
			std::printf("%s: %.1f MB/s\n", name, throughput / 1e6);
	}
	return 0;
}
