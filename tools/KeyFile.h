#ifndef DATATOOL_KEYFILE_H
#define DATATOOL_KEYFILE_H

#include <lang/Array.h>
#include <string>

namespace datatool
{

/**
 * The game's key files: 64 hexadecimal digits (32 bytes), optionally followed
 * by one newline. The key is never printed; messages name the file only.
 */
class KeyFile
{
public:
	enum
	{
		KEY_SIZE = 32
	};

	/** Throws lang::Exception "Failed to open {0}" or "Damaged key file {0}". */
	static lang::Array<unsigned char> read(const std::string& path);
};

} // datatool

#endif
