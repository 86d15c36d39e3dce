// Keeping a damaged file of the player's aside before anything is saved over it.
#include "KeepAside.h"

#include <io/AppDataInputStream.h>
#include <io/DocumentsFolder.h>
#include <lang/Debug.h>
#include <lang/Format.h>

#include <errno.h>
#include <unistd.h>

bool keepAside(const lang::String& fileName)
{
	lang::String path;
	if (!io::DocumentsFolder::resolve(io::AppDataInputStream::getRootPath(), fileName, &path))
		return false;
	for (int i = 1; i < 100; ++i)
	{
		lang::String aside = path + ".damaged";
		if (i > 1)
			aside += lang::Format("-{0}", i).format();
		if (link(path.c_str(), aside.c_str()) == 0)
		{
			unlink(path.c_str());
			lang::Debug::printf("Kept unreadable %s as %s\n", path.c_str(), aside.c_str());
			return true;
		}
		if (errno != EEXIST)
			break;
	}
	lang::Debug::printf("Could not keep unreadable %s aside\n", path.c_str());
	return false;
}
