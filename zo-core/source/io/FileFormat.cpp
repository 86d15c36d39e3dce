/*
 * Picks a format from the last three letters of a name, ignoring case, where unknown or too short
 * names give FILEFORMAT_UNKNOWN.
 */
#include <io/FileFormat.h>
#include <ctype.h>
#include <string.h>

namespace io
{

FileFormat guessFileFormat(const lang::String& name)
{
	// Listed in the order of their values: the first match wins.
	static const char* const EXTENSIONS[] =
	{
		"bmp", "tga", "jpg", "dds", "psd", "png", "pcx",
		"pnm", "gif", "tif", "diz", "pvr", "wav", "mp3", "hgr"
	};

	const int len = name.length();
	if (len <= 4)
		return FILEFORMAT_UNKNOWN;

	char ext[4];
	for (int i = 0; i < 3; ++i)
		ext[i] = (char)tolower((unsigned char)name.charAt(len-3+i));
	ext[3] = 0;

	// The table index plus one is the enum value: "png" at index 5 gives 6.
	for (int i = 0; i < (int)(sizeof(EXTENSIONS)/sizeof(EXTENSIONS[0])); ++i)
		if (strcmp(ext, EXTENSIONS[i]) == 0)
			return (FileFormat)(i + 1);
	return FILEFORMAT_UNKNOWN;
}

} // io
