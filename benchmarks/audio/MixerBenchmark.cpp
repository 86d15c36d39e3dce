// Mixing eight tracks of 16-bit stereo against a plain copy of the same bytes.
// Both move eight clips' worth of bytes per block; the mix also scales, sums and
// saturates them. Prints the samples each handles per second and their ratio.

#include <audio/AudioClip.h>
#include <audio/AudioConfiguration.h>
#include <audio/AudioMixer.h>
#include <lang/Ptr.h>
#include <benchmark/benchmark.h>
#include <support/KeptRuns.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

const audio::AudioConfiguration STEREO16(2, 16, 44100);
// The output's buffer for 44100 Hz 16-bit stereo.
const int BLOCK = 8192;
const int TRACKS = 8;
const int CLIP_BYTES = 44100 * 4;

std::vector<unsigned char> tone(int track)
{
	std::vector<unsigned char> bytes(CLIP_BYTES);
	for (int i = 0; i < CLIP_BYTES / 2; ++i)
	{
		const int v = int(12000 * std::sin(i * (0.01 + 0.003 * track)));
		bytes[2 * i] = static_cast<unsigned char>(v & 0xff);
		bytes[2 * i + 1] = static_cast<unsigned char>((v >> 8) & 0xff);
	}
	return bytes;
}

void BM_MixEightTracks(benchmark::State& state)
{
	audio::AudioMixer mixer;
	mixer.start();
	std::vector<lang::Ptr<audio::AudioClip>> clips;
	for (int t = 0; t < TRACKS; ++t)
	{
		const std::vector<unsigned char> bytes = tone(t);
		clips.push_back(new audio::AudioClip(nullptr, bytes.data(), CLIP_BYTES, STEREO16));
		mixer.playClip(clips.back(), 0.8f, true, t);
	}
	std::vector<unsigned char> out(BLOCK);
	for (auto _ : state)
	{
		mixer.mixUnlimited16(STEREO16, out.data(), BLOCK);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * int64_t(TRACKS) * (BLOCK / 2));
}

void BM_CopyEightTracks(benchmark::State& state)
{
	std::vector<std::vector<unsigned char>> clips;
	for (int t = 0; t < TRACKS; ++t)
		clips.push_back(tone(t));
	std::vector<unsigned char> out(BLOCK);
	int pos = 0;
	for (auto _ : state)
	{
		for (int t = 0; t < TRACKS; ++t)
		{
			memcpy(out.data(), clips[t].data() + pos, BLOCK);
			benchmark::ClobberMemory();
		}
		pos = (pos + BLOCK) % (CLIP_BYTES - BLOCK);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * int64_t(TRACKS) * (BLOCK / 2));
}

BENCHMARK(BM_MixEightTracks);
BENCHMARK(BM_CopyEightTracks);

} // namespace

int main(int argc, char** argv)
{
	benchsupport::KeptRuns runs;
	if (!benchsupport::runBenchmarks(argc, argv, runs))
		return 1;
	const double mix = runs.counter("BM_MixEightTracks", "items_per_second");
	const double copy = runs.counter("BM_CopyEightTracks", "items_per_second");
	if (mix > 0.0 && copy > 0.0)
		std::printf("samples per second: mix %.3g, copy %.3g; copy/mix = %.2f\n", mix, copy, copy / mix);
	return 0;
}
