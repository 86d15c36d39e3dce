// A property text through PropertyParser, then typed lookups of the keys the
// seeds use.
#include <io/PropertyParser.h>
#include <lang/Exception.h>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	try
	{
		io::PropertyParser parser(lang::String(reinterpret_cast<const char*>(data), static_cast<int>(size)), "fuzz");
		// Reused across keys, so get also meets an array that an earlier lookup may have filled.
		lang::Array<char> value;
		for (const char* key : {"name", "width", "speed", "enabled", "title", ""})
		{
			parser.get(key, value);
			parser.hasKey(key);
			parser.getString(key);
			// Each typed getter has its own try, so a value getInt rejects still reaches getFloat
			// and the later keys are still looked up.
			try { parser.getBoolean(key); } catch (const lang::Exception&) {}
			try { parser.getInt(key); } catch (const lang::Exception&) {}
			try { parser.getFloat(key); } catch (const lang::Exception&) {}
		}
	}
	catch (const lang::Exception&)
	{
	}
	return 0;
}
