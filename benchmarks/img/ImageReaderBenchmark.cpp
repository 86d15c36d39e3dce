// PNG decoding through the image reader beside libpng on the same files (goal: the
// reader within 1.2 times libpng's time): one large generated picture, and every PNG
// file of the system (under /usr/share, or the folder ZO_PNG_FILES names), mostly small
// icons, where the reader's own overhead per file shows. Then DIZ decoding throughput.

#include "ImageWriters.h"
#include <img/ImageReader.h>
#include <io/InputStream.h>
#include <lang/Throwable.h>
#include <benchmark/benchmark.h>
#include <support/KeptRuns.h>
#include <png.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

// Each decoder works from files already held in memory, so disk reads stay out of the timings. The
// inputs are built or collected on first use and kept in function statics: a generated picture
// encoded as PNG and as DIZ, and the list of PNG files found on the system. Reader benchmarks wrap
// those bytes in a new MemoryStream and ImageReader for each decode, while the libpng ones read
// the same bytes directly. main pairs the kept results by benchmark name and prints ratios and
// throughputs.
const int kSide = 1024;

/** Reads a block in place, so the benchmark measures decoding rather than copying the file. */
class MemoryStream : public io::InputStream
{
public:
	// Keeps only a pointer, so the block must outlive the stream.
	MemoryStream(const void* data, int size) : m_data(static_cast<const uint8_t*>(data)), m_size(size), m_pos(0) {}

	int read(void* buffer, int count) override
	{
		// Cuts the request to what is left: with 10 bytes, position 8 and a count of 4, it copies
		// 2. At the end it returns 0.
		const int n = count < m_size - m_pos ? count : m_size - m_pos;
		if (n <= 0)
			return 0;
		memcpy(buffer, m_data + m_pos, n);
		m_pos += n;
		return n;
	}
	// Seeking is refused, so a reader gets the bytes strictly forward and each decode needs a new
	// stream.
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
				// The top four bits give noise from 0 to 15. Red and green therefore stay between
				// 28 and 243, and the masks below never wrap them.
				const int n = int(noise >> 28);
				const int r = int(128 + 100 * std::sin(x * 0.01)) + n;
				const int g = int(128 + 100 * std::cos(y * 0.013)) + n;
				const int b = (x ^ y) & 255;
				// Alpha falls by one for every 8 steps of x + y, from 255 to 128, then starts
				// again: a sum of 1016 gives 128, and 1024 gives 255.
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
			// Writes each ARGB word as bytes in R, G, B, A order, as PNG_FORMAT_RGBA expects:
			// 0x80402010 becomes 40 20 10 80.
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
		// With a null buffer libpng only works out the size needed; the second call does the
		// writing and sets size to the bytes used.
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
		// The simplified API needs a zeroed structure with its version set before reading begins.
		memset(&image, 0, sizeof(image));
		image.version = PNG_IMAGE_VERSION;
		if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
		{
			state.SkipWithError("libpng refused the file");
			// SkipWithError does not leave a loop already running, so the break is needed.
			break;
		}
		// Set between the two calls: begin fills in the file's own format, and finish converts to
		// the one found here. finish also frees what begin allocated.
		image.format = PNG_FORMAT_RGBA;
		png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * int64_t(out.size()));
}
BENCHMARK(BM_PngSimplifiedApi)->Unit(benchmark::kMillisecond);

/** The system's PNG files that the reader takes, read into memory once. */
const std::vector<std::string>& systemPngFiles()
{
	static std::vector<std::string> files;
	// A separate flag, because an empty list is a valid outcome and must not cause the folder to
	// be walked again.
	static bool listed = false;
	if (!listed)
	{
		listed = true;
		// nftw takes a plain function pointer, so the lambda cannot capture; it can reach this
		// vector only because it is static.
		static std::vector<std::string> paths;
		const char* root = std::getenv("ZO_PNG_FILES");
		// An unset or empty variable falls back to /usr/share. FTW_PHYS does not follow symbolic
		// links, so a file is not also counted through links to it.
		nftw(root && *root ? root : "/usr/share", [](const char* path, const struct stat*, int type, struct FTW*) {
			const size_t n = strlen(path);
			// The length test comes before the suffix comparison, which would otherwise start
			// ahead of a short path.
			if (type == FTW_F && n > 4 && strcmp(path + n - 4, ".png") == 0)
				paths.push_back(path);
			return 0;
		}, 32, FTW_PHYS);
		for (const std::string& path : paths)
		{
			std::ifstream in(path, std::ios::binary);
			std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
			try
			{
				// Files the reader refuses (damaged, or over its size limit) are left out of both sides.
				MemoryStream stream(bytes.data(), int(bytes.size()));
				// Constructing the reader is the whole test: if it throws, the push_back is
				// skipped. Pixels are not decoded here.
				img::ImageReader reader(&stream, io::FILEFORMAT_PNG);
				files.push_back(bytes);
			}
			catch (const lang::Throwable&)
			{
			}
		}
	}
	return files;
}

void BM_PngFilesThroughReader(benchmark::State& state)
{
	const std::vector<std::string>& files = systemPngFiles();
	std::vector<uint8_t> out;
	for (auto _ : state)
	{
		for (const std::string& file : files)
		{
			MemoryStream in(file.data(), int(file.size()));
			img::ImageReader reader(&in, io::FILEFORMAT_PNG);
			const int width = reader.surfaceWidth();
			const int height = reader.surfaceHeight();
			// The pitch is the size of one row in the reader's reported format, which is also the
			// destination format below, so no other pixel format is asked for.
			const int pitch = int(reader.format().getMemoryUsage(width, 1));
			// The buffer only grows, so after the first pass over the files it is no longer
			// reallocated.
			if (out.size() < size_t(pitch) * height)
				out.resize(size_t(pitch) * height);
			reader.readSurface(out.data(), pitch, width, height, reader.format(), nullptr, gr::SurfaceFormat());
			benchmark::ClobberMemory();
		}
	}
	state.counters["files"] = double(files.size());
}
BENCHMARK(BM_PngFilesThroughReader)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

/** libpng on its own, as a program would call it: the same transformations into the caller's rows. */
struct LibpngSource
{
	const std::string* file;
	size_t pos;
};

void libpngRead(png_structp png, png_bytep data, size_t length)
{
	LibpngSource* source = static_cast<LibpngSource*>(png_get_io_ptr(png));
	// png_error does not return: it jumps to the setjmp point in libpngDecode, so the copy below
	// never runs past the end of the file.
	if (source->pos + length > source->file->size())
		png_error(png, "file ends early");
	memcpy(data, source->file->data() + source->pos, length);
	source->pos += length;
}

// Returns false when libpng reports an error. The caller owns out and rows so that their memory is
// reused from file to file, and out may be larger than the current picture.
bool libpngDecode(const std::string& file, std::vector<uint8_t>& out, std::vector<png_bytep>& rows)
{
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	LibpngSource source = {&file, 0};
	// libpng errors come back here with a nonzero value. png and info are set before this point,
	// so they are still valid to destroy. A jump skips destructors, so locals that own memory
	// should not be added below.
	if (setjmp(png_jmpbuf(png)))
	{
		png_destroy_read_struct(&png, &info, nullptr);
		return false;
	}
	png_set_read_fn(png, &source, libpngRead);
	png_read_info(png, info);
	// Less than 8 bits a sample is expanded, which also turns such palette images into RGB; 16-bit
	// samples are cut to 8.
	if (png_get_bit_depth(png, info) < 8)
		png_set_expand(png);
	if (png_get_bit_depth(png, info) > 8)
		png_set_strip_16(png);
	// Lets png_read_image merge the passes of an interlaced file into full rows; it has to be
	// asked for before the update call.
	png_set_interlace_handling(png);
	png_read_update_info(png, info);
	// Read after png_read_update_info, so that the row size includes the transformations chosen
	// above.
	const size_t pitch = png_get_rowbytes(png, info);
	const png_uint_32 height = png_get_image_height(png, info);
	if (out.size() < pitch * height)
		out.resize(pitch * height);
	rows.resize(height);
	// Row pointers are set anew for each file, since the pitch differs and the resize may have
	// moved the buffer.
	for (png_uint_32 y = 0; y < height; ++y)
		rows[y] = out.data() + y * pitch;
	png_read_image(png, rows.data());
	png_destroy_read_struct(&png, &info, nullptr);
	return true;
}

void BM_PngFilesLibpng(benchmark::State& state)
{
	const std::vector<std::string>& files = systemPngFiles();
	std::vector<uint8_t> out;
	std::vector<png_bytep> rows;
	for (auto _ : state)
	{
		for (const std::string& file : files)
		{
			if (!libpngDecode(file, out, rows))
			{
				// The ratio in main holds only if both sides decode the same list, so one refusal
				// ends this benchmark instead of dropping the file.
				state.SkipWithError("libpng refused a file the reader took");
				return;
			}
			benchmark::ClobberMemory();
		}
	}
	state.counters["files"] = double(files.size());
}
BENCHMARK(BM_PngFilesLibpng)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

const std::string& dizBytes(bool compressed)
{
	static std::map<bool, std::string> files;
	// operator[] adds an empty string for a new key, and empty means not built yet. Map references
	// survive later insertions, so the returned one stays valid when the other variant is built.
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

// dizBytes writes A8R8G8B8, so the first two variants need no format change and differ only in
// compression; the third adds a conversion.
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
	const double readerFiles = runs.time("BM_PngFilesThroughReader");
	const double libpngFiles = runs.time("BM_PngFilesLibpng");
	// Both times cover one pass over the whole list, so 6 ms against 5 ms gives 1.2, just within
	// the goal.
	if (readerFiles > 0 && libpngFiles > 0)
		std::printf("%d system PNG files: reader / libpng time ratio %.3f (goal at most 1.2)\n",
			int(runs.counter("BM_PngFilesThroughReader", "files")), readerFiles / libpngFiles);
	for (const char* name : {"BM_DizPlainSameFormat", "BM_DizCompressedSameFormat", "BM_DizPlainToR5G6B5"})
	{
		const double throughput = runs.counter(name, "bytes_per_second");
		if (throughput > 0)
			std::printf("%s: %.1f MB/s\n", name, throughput / 1e6);
	}
	return 0;
}
