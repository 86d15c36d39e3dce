#include <DemoSounds.h>
#include <Files.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace datatool
{

namespace
{

const float PI = 3.14159265f;

/** A fixed noise source, so every build writes the same files. */
class Noise
{
public:
	float next()
	{
		m_state ^= m_state << 13;
		m_state ^= m_state >> 17;
		m_state ^= m_state << 5;
		return static_cast<float>(m_state & 0xFFFF) / 32768.f - 1.f;
	}

private:
	uint32_t m_state = 2463534242u;
};

void put16(std::string* out, int v)
{
	*out += static_cast<char>(v & 0xFF);
	*out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string* out, uint32_t v)
{
	put16(out, static_cast<int>(v & 0xFFFF));
	put16(out, static_cast<int>(v >> 16));
}

/** A RIFF/WAVE file of 16-bit mono PCM, samples in [-1, 1]. */
std::string wav(const std::vector<float>& samples)
{
	const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
	std::string out = "RIFF";
	put32(&out, 36 + dataSize);
	out += "WAVEfmt ";
	put32(&out, 16);
	put16(&out, 1);		// PCM
	put16(&out, 1);		// mono
	put32(&out, DemoSounds::SAMPLE_RATE);
	put32(&out, DemoSounds::SAMPLE_RATE * 2);
	put16(&out, 2);
	put16(&out, 16);
	out += "data";
	put32(&out, dataSize);
	for (float s : samples)
		put16(&out, static_cast<int>(std::lround(std::max(-1.f, std::min(1.f, s)) * 32767)));
	return out;
}

std::vector<float> samples(float seconds)
{
	return std::vector<float>(static_cast<size_t>(seconds * DemoSounds::SAMPLE_RATE));
}

/** A hollow knock: a low tone and a click of filtered noise, dying fast. */
std::vector<float> woodHit()
{
	std::vector<float> s = samples(0.18f);
	Noise noise;
	float low = 0;
	for (size_t i = 0; i < s.size(); ++i)
	{
		const float t = static_cast<float>(i) / DemoSounds::SAMPLE_RATE;
		low += 0.25f * (noise.next() - low);
		s[i] = (0.6f * std::sin(2 * PI * 220 * t) + 0.3f * std::sin(2 * PI * 530 * t)) * std::exp(-t * 28) +
			0.5f * low * std::exp(-t * 60);
	}
	return s;
}

/** A hard crack: bright noise over a dull thud. */
std::vector<float> stoneHit()
{
	std::vector<float> s = samples(0.25f);
	Noise noise;
	for (size_t i = 0; i < s.size(); ++i)
	{
		const float t = static_cast<float>(i) / DemoSounds::SAMPLE_RATE;
		s[i] = 0.55f * noise.next() * std::exp(-t * 45) + 0.5f * std::sin(2 * PI * 95 * t) * std::exp(-t * 18);
	}
	return s;
}

/** A whoosh: noise through a low-pass filter that opens and closes again. */
std::vector<float> launch()
{
	std::vector<float> s = samples(0.4f);
	Noise noise;
	float filtered = 0;
	for (size_t i = 0; i < s.size(); ++i)
	{
		const float u = static_cast<float>(i) / s.size();
		const float opening = std::sin(PI * u);
		filtered += (0.02f + 0.3f * opening) * (noise.next() - filtered);
		s[i] = 1.6f * filtered * opening;
	}
	return s;
}

} // namespace

void DemoSounds::writeAll(const std::string& folder)
{
	Files::write(Files::join(folder, "hit_wood.wav"), wav(woodHit()));
	Files::write(Files::join(folder, "hit_stone.wav"), wav(stoneHit()));
	Files::write(Files::join(folder, "launch.wav"), wav(launch()));
}

} // datatool
