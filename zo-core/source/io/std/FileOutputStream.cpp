/*
 * Passes bytes to m_file and decides at the end whether they are committed or discarded. A failed
 * write sets m_failed, which makes later writes throw and turns the ending into a discard. close
 * reports a failed save by throwing, while the destructor commits or discards without reporting.
 */
#include <io/FileOutputStream.h>
#include <io/FileNotFoundException.h>
#include <lang/Format.h>
#include <exception>

namespace io
{

FileOutputStream::FileOutputStream(const lang::String& name) :
	FileOutputStream()
{
	if (!open(name))
		throw FileNotFoundException(lang::Format("Failed to open {0} for writing", name));
}

FileOutputStream::FileOutputStream() :
	m_exceptionsAtOpen(std::uncaught_exceptions()),
	m_failed(false)
{
}

bool FileOutputStream::open(const lang::String& name)
{
	m_name = name;
	// The baseline lets a stream opened during another exception's unwinding still commit: 1 here
	// and 1 at destruction is no new exception.
	m_exceptionsAtOpen = std::uncaught_exceptions();
	return m_file.open(name);
}

FileOutputStream::~FileOutputStream()
{
	if (!m_file.isOpen())
		return;

	// Destroyed by an exception unwinding through the saver: the new
	// contents are incomplete, so the old file stays.
	if (m_failed || std::uncaught_exceptions() > m_exceptionsAtOpen)
		m_file.discard();
	else
		m_file.commit();
}

void FileOutputStream::write(const void* data, int count)
{
	if (count <= 0)
		return;
	if (m_failed || !m_file.isOpen() || !m_file.write(data, count))
	{
		m_failed = true;
		lang::throwError<IOException>(lang::Format("Failed to write {1,#} bytes to {0}", toString(), count));
	}
}

void FileOutputStream::close()
{
	if (!m_file.isOpen())
		return;
	if (m_failed)
		m_file.discard();
	if (m_failed || !m_file.commit())
		lang::throwError<IOException>(lang::Format("Failed to save {0}", toString()));
}

lang::String FileOutputStream::toString() const
{
	return m_name;
}

} // io
