// WAV files through the sound reader.
#include <SoundFuzz.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzz::readSound(data, size, io::FILEFORMAT_WAV);
	return 0;
}
