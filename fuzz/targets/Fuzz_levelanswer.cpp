// The level server's answer to a level query: comma-separated keys and values
// read by LevelServerAnswer::parse, then used as the download uses them.
#include <LevelServerAnswer.h>
#include <lang/Exception.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// The download never reads more than this; larger answers fail before parsing.
	if (size > LevelServerAnswer::MAX_SIZE)
		return 0;
	try
	{
		const LevelServerAnswer answer =
			LevelServerAnswer::parse(reinterpret_cast<const char*>(data), static_cast<int>(size));
		// Every string the answer holds is whole and ends where its length says.
		for (const lang::String* text : {&answer.url, &answer.today, &answer.errorMessage, &answer.uid})
		{
			if (static_cast<int>(std::strlen(text->c_str())) > text->length())
				std::abort();
		}
	}
	catch (const lang::Exception&)
	{
	}
	return 0;
}
