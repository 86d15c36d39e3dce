#ifndef IO_FILEINPUTSTREAM_H
#define IO_FILEINPUTSTREAM_H

#include <io/InputStream.h>
#include <stdio.h>

namespace io
{

class FileBundle;

/**
 * Input stream over a named file. When a file bundle is installed and
 * lists the name, the stream reads that member out of its container file
 * and never delivers a byte outside the member.
 */
class FileInputStream : public InputStream
{
public:
	/**
	 * The installed bundle, null when none is installed. Not owned: the
	 * bundle clears this pointer itself when it is destroyed.
	 */
	static FileBundle* sm_fileBundle;

	/**
	 * Opens the file or bundle member; throws io::FileNotFoundException when
	 * the file does not exist, and io::IOException for any other failure.
	 */
	explicit FileInputStream(const lang::String& name);
	~FileInputStream() override;

	int read(void* buffer, int count) override;
	int skip(int count) override;

	/** A bundle member refuses positions outside the member (returns false). */
	bool seek(int offset, SeekMode mode) override;

	int available() const override;

	/** The name given to the constructor (for a member, never the container's path). */
	lang::String toString() const override;

private:
	FILE*			m_fh;
	lang::String	m_name;
	int				m_offset;
	int				m_size;
	int				m_left;

	bool isMember() const;

	FileInputStream(const FileInputStream&);
	FileInputStream& operator=(const FileInputStream&);
};

} // io

#endif // IO_FILEINPUTSTREAM_H
