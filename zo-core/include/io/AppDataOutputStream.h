#ifndef IO_APPDATAOUTPUTSTREAM_H
#define IO_APPDATAOUTPUTSTREAM_H

#include <io/OutputStream.h>
#include <io/FileReplacer.h>

namespace io
{

/**
 * Output stream that writes a file of the user's documents folder.
 * Names are confined to the folder like those of io::AppDataInputStream.
 * The new contents replace the old file only when the stream is closed
 * after successful writes, so settings and high scores survive a failed
 * or interrupted save.
 */
class AppDataOutputStream : public OutputStream
{
public:
	/** Root folder of every stream opened afterwards; empty means the working directory. */
	static void setRootPath(const lang::String& path);

	/** The current root folder. */
	static const lang::String& getRootPath();

	/** Throws io::IOException "Failed to open {0} for writing" ({0} the full path) when it cannot. */
	explicit AppDataOutputStream(const lang::String& name);

	/** As io::FileOutputStream: commits unless unwinding or a write failed. */
	~AppDataOutputStream() override;

	/** Throws io::IOException "Failed to write {1} bytes to {0}" on failure. */
	void write(const void* data, int count) override;

	/** As io::FileOutputStream::close. */
	void close();

	/** The full path of the file. */
	lang::String toString() const override;

private:
	static lang::String m_rootPath;

	FileReplacer	m_file;
	lang::String	m_name;
	int				m_exceptionsAtOpen;
	bool			m_failed;

	AppDataOutputStream(const AppDataOutputStream&);
	AppDataOutputStream& operator=(const AppDataOutputStream&);
};

} // io

#endif // IO_APPDATAOUTPUTSTREAM_H
