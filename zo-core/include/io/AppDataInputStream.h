#ifndef IO_APPDATAINPUTSTREAM_H
#define IO_APPDATAINPUTSTREAM_H

#include <io/InputStream.h>
#include <stdio.h>

namespace io
{

/**
 * Input stream over a file of the user's documents folder.
 * Names are confined to the folder: an absolute name, a name with a ".."
 * segment or one that would leave the folder fails to open.
 */
class AppDataInputStream : public InputStream
{
public:
	/** Root folder of every stream opened afterwards; empty means the working directory. */
	static void setRootPath(const lang::String& path);

	/** The current root folder. */
	static const lang::String& getRootPath();

	/**
	 * Throws "Failed to open {0}" ({0} the full path) when it cannot: as
	 * io::FileNotFoundException when no file of that name exists, else (a name
	 * outside the folder, no permission, anything but a regular file) as
	 * io::IOException. Only the first means the player has no such file yet.
	 */
	explicit AppDataInputStream(const lang::String& name);
	~AppDataInputStream() override;

	int read(void* buffer, int count) override;
	bool seek(int offset, SeekMode mode) override;
	int available() const override;

	/** The full path of the file. */
	lang::String toString() const override;

private:
	static lang::String m_rootPath;

	FILE*			m_fh;
	lang::String	m_name;

	AppDataInputStream(const AppDataInputStream&);
	AppDataInputStream& operator=(const AppDataInputStream&);
};

} // io

#endif // IO_APPDATAINPUTSTREAM_H
