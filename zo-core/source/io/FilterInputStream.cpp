/*
 * Forwards reading, skipping, seeking and the rest to the wrapped stream, which must not be null;
 * position and errors are therefore that stream's own.
 */
#include <io/FilterInputStream.h>

namespace io
{

FilterInputStream::FilterInputStream(InputStream* in) :
	m_in(in)
{
}

FilterInputStream::~FilterInputStream()
{
}

int FilterInputStream::read(void* buffer, int count)
{
	return m_in->read(buffer, count);
}

int FilterInputStream::skip(int count)
{
	return m_in->skip(count);
}

bool FilterInputStream::seek(int offset, SeekMode mode)
{
	return m_in->seek(offset, mode);
}

int FilterInputStream::available() const
{
	return m_in->available();
}

lang::String FilterInputStream::toString() const
{
	return m_in->toString();
}

} // io
