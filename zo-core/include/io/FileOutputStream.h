#ifndef IO_FILEOUTPUTSTREAM_H
#define IO_FILEOUTPUTSTREAM_H

#include <io/OutputStream.h>
#include <io/FileReplacer.h>

namespace io
{

/**
 * Output stream that writes a named file. The new contents replace the
 * old file only when the stream is closed after successful writes, so a
 * failed or interrupted save leaves the previous file whole.
 */
class FileOutputStream : public OutputStream
{
public:
	/** Throws io::FileNotFoundException "Failed to open {0} for writing" when the file cannot be created. */
	explicit FileOutputStream(const lang::String& name);

	/**
	 * Closes the stream. When the stream is destroyed by an exception
	 * unwinding through its owner, or after a failed write, the written
	 * bytes are dropped and the old file kept. Errors cannot be reported
	 * here: call close() to learn of them.
	 */
	~FileOutputStream() override;

	/** Throws io::IOException "Failed to write {1} bytes to {0}" on failure. */
	void write(const void* data, int count) override;

	/**
	 * Makes the written bytes the file's contents. Throws io::IOException
	 * "Failed to save {0}" when a write failed earlier or the data could
	 * not be flushed, closed or put in place; the old file then stays.
	 * Further calls do nothing.
	 */
	void close();

	lang::String toString() const override;

protected:
	/** A stream that writes nothing until open() succeeds. */
	FileOutputStream();

	/** Begins the new contents of the named file; false when that failed. */
	bool open(const lang::String& name);

private:
	FileReplacer	m_file;
	lang::String	m_name;
	int				m_exceptionsAtOpen;
	bool			m_failed;

	FileOutputStream(const FileOutputStream&);
	FileOutputStream& operator=(const FileOutputStream&);
};

} // io

#endif // IO_FILEOUTPUTSTREAM_H
