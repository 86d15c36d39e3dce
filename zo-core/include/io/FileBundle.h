#ifndef IO_FILEBUNDLE_H
#define IO_FILEBUNDLE_H

#include <lang/Object.h>
#include <lang/String.h>
#include <lang/HashTable.h>

namespace io
{

/** Where a bundle member lives: its container file, offset and size. */
struct FileDescriptor
{
	lang::String	bundle;
	int				offset;
	int				size;

	FileDescriptor() : offset(0), size(0) {}
};

/**
 * Index of data files stored raw inside container files. Installed as
 * io::FileInputStream::sm_fileBundle, it makes file input streams read
 * listed names out of their containers.
 *
 * The index text holds records of four tokens (container, member, offset,
 * size); tokens are separated by any run of ',' and newlines.
 */
class FileBundle : public lang::Object
{
public:
	FileBundle();

	/** Uninstalls the bundle when it is io::FileInputStream::sm_fileBundle. */
	~FileBundle() override;

	/**
	 * Reads every record of the index file and adds it; container and
	 * member names are joined to basedir. Throws io::IOException when the
	 * file cannot be read and io::DataCorruptedException "FileBundle corrupted"
	 * for an index without records, a truncated record, or a negative or
	 * overflowing number. Records read before a failure stay.
	 */
	void parseIndex(const lang::String& indexfile, const lang::String& basedir);

	/** Stores a member, replacing what the name had. */
	void addFile(const lang::String& filename, const lang::String& bundle, int offset, int size);

	bool containsFile(const lang::String& filename) const;

	/** Container path of a member; throws lang::Exception "File not found in bundle" for other names. */
	lang::String getBundle(const lang::String& filename) const;

	/** Offset of a member; throws like getBundle. */
	int getOffset(const lang::String& filename) const;

	/** Size of a member; throws like getBundle. */
	int getSize(const lang::String& filename) const;

private:
	lang::Hashtable< lang::String, FileDescriptor, lang::Hash<lang::String> > m_files;

	const FileDescriptor& getDescriptor(const lang::String& filename) const;

	FileBundle(const FileBundle&);
	FileBundle& operator=(const FileBundle&);
};

} // io

#endif // IO_FILEBUNDLE_H
