// A Huffman16 stream (code table, bit count, bits) through the decoder.
#include <lang/Exception.h>
#include <lang/Huffman16.h>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// Room for more values than the few bytes of input can code for, so the
	// decoder's own end-of-bits checks are what stops it, and also a tight
	// room that the destination check must guard.
	static std::vector<unsigned short> s_values(1 << 18);
	for (int capacity : {static_cast<int>(s_values.size()), 3})
	{
		try
		{
			lang::Huffman16 huffman;
			huffman.decompress(data, static_cast<int>(size), s_values.data(), capacity);
		}
		catch (const lang::Exception&)
		{
		}
	}
	return 0;
}
