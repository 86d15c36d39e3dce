/*
 * Decodes a sound in order until a read gives nothing or the cap is reached, then uses the total
 * to choose positions for reads out of order.
 */
#include "SoundFuzz.h"
#include <audio/AudioReader.h>
#include <io/ByteArrayInputStream.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>
#include <vector>

namespace fuzz
{

namespace
{

// Bounds the PCM taken in order: a few kilobytes of MP3 decode to far less.
const int s_maxPcmBytes = 16 << 20;
const int s_pieceBytes = 4608;

}

void readSound(const uint8_t* data, size_t size, io::FileFormat kind)
{
	try
	{
		io::ByteArrayInputStream in(data, static_cast<int>(size));
		lang::Ptr<audio::AudioReader> reader = new audio::AudioReader(&in, kind);
		std::vector<uint8_t> piece(s_pieceBytes);
		int total = 0;
		while (total < s_maxPcmBytes)
		{
			const int n = reader->readData(piece.data(), total, s_pieceBytes);
			if (n <= 0)
				break;
			total += n;
		}
		// Keeps the modulo below from dividing by zero.
		const int frame = reader->blockAlign() > 0 ? reader->blockAlign() : 1;
		for (int pos : {0, total / 2, total / 3, total, total + s_pieceBytes, s_pieceBytes})
		{
			// Rounds down to a whole frame: with a total of 4612 and a frame of 4, a third is 1537
			// and becomes 1536.
			const int aligned = pos - pos % frame;
			reader->readData(piece.data(), aligned, s_pieceBytes);
		}
	}
	catch (const lang::Exception&)
	{
	}
}

} // fuzz
