#ifndef IO_APPDATAOUTPUTSTREAM_H
#define IO_APPDATAOUTPUTSTREAM_H

#include <io/FileOutputStream.h>

namespace io
{

/**
 * Output stream that writes a file of the user's documents folder.
 * Names are confined to the folder like those of io::AppDataInputStream.
 * Saving is that of io::FileOutputStream: the new contents replace the old
 * file only when the stream is closed after successful writes, so settings
 * and high scores survive a failed or interrupted save.
 */
class AppDataOutputStream : public FileOutputStream
{
public:
	/** Root folder of every stream opened afterwards; empty means the working directory. */
	static void setRootPath(const lang::String& path);

	/** The current root folder. */
	static const lang::String& getRootPath();

	/**
	 * Throws io::IOException "Failed to open {0} for writing" ({0} the full
	 * path) when it cannot. toString() is the full path.
	 */
	explicit AppDataOutputStream(const lang::String& name);

private:
	static lang::String m_rootPath;

	AppDataOutputStream(const AppDataOutputStream&);
	AppDataOutputStream& operator=(const AppDataOutputStream&);
};

} // io

#endif // IO_APPDATAOUTPUTSTREAM_H
