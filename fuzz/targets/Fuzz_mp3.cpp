// MP3 files through the sound reader.
#include <SoundFuzz.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzz::readSound(data, size, io::FILEFORMAT_MP3);
	return 0;
}
