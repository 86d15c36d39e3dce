// Huffman16 decoding throughput beside zlib's inflate of the same values.
// Both produce the same 16-bit values; throughput counts output bytes.

#include <lang/Huffman16.h>
#include <support/Huffman16Encoder.h>
#include <benchmark/benchmark.h>
#include <support/KeptRuns.h>
#include <zlib.h>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{

// Times two decoders on one shared list of 1,048,576 values. The list and both encoded streams are
// built on first use and kept in function statics, so encoding stays outside the timed loops. Each
// benchmark decodes once and compares the result with the source before it starts timing. main
// then looks up the kept throughputs by benchmark name, so those strings must follow any renaming
// of the functions.
const int kValueCount = 1 << 20;

// Texture-like values: a smooth gradient with a little noise, as a DIZ payload holds.
const std::vector<uint16_t>& values()
{
	static std::vector<uint16_t> v;
	if (v.empty())
	{
		// The fixed seed gives both decoders, and repeated runs, the same noise.
		std::mt19937 random(7);
		std::normal_distribution<double> noise(0.0, 6.0);
		for (int i = 0; i < kValueCount; ++i)
		{
			const int x = i % 1024;
			const int y = i / 1024;
			const double base = 128.0 + 100.0 * std::sin(x * 0.01) * std::cos(y * 0.013);
			// The base lies between 28 and 228, but noise has no lower bound; without the clamp a
			// negative sum would wrap to a value near 65535.
			v.push_back(static_cast<uint16_t>(std::lround(std::max(0.0, base + noise(random)))));
		}
	}
	return v;
}

const std::vector<uint8_t>& huffmanStream()
{
	static const std::vector<uint8_t> stream = testsupport::huffman16Encode(values());
	return stream;
}

const std::vector<uint8_t>& deflateStream()
{
	static std::vector<uint8_t> stream;
	if (stream.empty())
	{
		const std::vector<uint16_t>& v = values();
		// compressBound gives the worst-case size for 2,097,152 input bytes. compress2 then
		// replaces size with the length written, and the second resize trims the buffer to it.
		uLongf size = compressBound(static_cast<uLong>(v.size() * 2));
		stream.resize(size);
		compress2(stream.data(), &size, reinterpret_cast<const Bytef*>(v.data()), static_cast<uLong>(v.size() * 2), 9);
		stream.resize(size);
	}
	return stream;
}

void BM_Huffman16Decode(benchmark::State& state)
{
	const std::vector<uint8_t>& in = huffmanStream();
	std::vector<uint16_t> out(kValueCount);
	lang::Huffman16 decoder;
	// After SkipWithError the loop below runs no iterations, so a decoder with wrong output gets
	// no throughput.
	if (decoder.decompress(in.data(), static_cast<int>(in.size()), out.data(), kValueCount) != kValueCount ||
		out != values())
		state.SkipWithError("decoded values differ");
	for (auto _ : state)
	{
		const int n = decoder.decompress(in.data(), static_cast<int>(in.size()), out.data(), kValueCount);
		benchmark::DoNotOptimize(n);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * kValueCount * 2);
	state.counters["input_bytes"] = static_cast<double>(in.size());
}
BENCHMARK(BM_Huffman16Decode)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state)
{
	const std::vector<uint8_t>& in = deflateStream();
	std::vector<uint16_t> out(kValueCount);
	uLongf size = static_cast<uLongf>(out.size() * 2);
	if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, in.data(), static_cast<uLong>(in.size())) != Z_OK ||
		out != values())
		state.SkipWithError("inflated values differ");
	for (auto _ : state)
	{
		// uncompress reads the buffer's capacity from size and overwrites it with the decoded
		// length, so it is set again for each pass.
		size = static_cast<uLongf>(out.size() * 2);
		const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &size, in.data(), static_cast<uLong>(in.size()));
		benchmark::DoNotOptimize(result);
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * kValueCount * 2);
	state.counters["input_bytes"] = static_cast<double>(in.size());
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
	benchsupport::KeptRuns runs;
	if (!benchsupport::runBenchmarks(argc, argv, runs))
		return 1;
	const double huffman = runs.counter("BM_Huffman16Decode", "bytes_per_second");
	const double zlib = runs.counter("BM_ZlibInflate", "bytes_per_second");
	// Above 1, the ratio means Huffman16 puts out more bytes per second than zlib.
	if (huffman > 0 && zlib > 0)
		std::printf("Huffman16 decode %.1f MB/s, zlib inflate %.1f MB/s: Huffman16/zlib throughput ratio %.3f\n",
			huffman / 1e6, zlib / 1e6, huffman / zlib);
	return 0;
}
