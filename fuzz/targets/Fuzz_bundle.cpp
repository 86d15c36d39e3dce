// A file-bundle index text through FileBundle::parseIndex, then lookups of the
// names the seeds use.
#include <io/FileBundle.h>
#include <lang/Exception.h>
#include <support/TempFolder.h>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// Static, so the inputs of one process share a folder.
	static testsupport::TempFolder s_folder;
	const std::string index = s_folder.write("index.txt", std::string(reinterpret_cast<const char*>(data), size));
	try
	{
		io::FileBundle bundle;
		bundle.parseIndex(index.c_str(), s_folder.path().c_str());
		for (const char* name : {"a.txt", "data/b.bin", "c"})
		{
			// Puts the folder given to parseIndex before the name, as in folder/data/b.bin.
			const lang::String path = (s_folder.path() + "/" + name).c_str();
			if (bundle.containsFile(path))
			{
				// Asked only for names the bundle reports, since an exception here would leave the
				// loop and skip the names after it.
				bundle.getBundle(path);
				bundle.getOffset(path);
				bundle.getSize(path);
			}
		}
	}
	catch (const lang::Exception&)
	{
	}
	return 0;
}
