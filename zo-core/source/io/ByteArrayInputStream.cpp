/*
 * Serves reads from its own copy of a byte array. Reading, skipping and seeking share m_pos, which
 * stays between 0 and the array's size; reset replaces the contents and rewinds it.
 */
#include <io/ByteArrayInputStream.h>
#include <string.h>

namespace io
{

ByteArrayInputStream::ByteArrayInputStream() :
	m_pos(0)
{
}

ByteArrayInputStream::ByteArrayInputStream(const void* data, int count) :
	m_pos(0)
{
	reset(data, count);
}

ByteArrayInputStream::~ByteArrayInputStream()
{
}

void ByteArrayInputStream::reset(const void* data, int count)
{
	if (count < 0)
		count = 0;

	// Shrinking zeroes the dropped tail and growing zero-fills the new
	// bytes, so with null data the caller sees old bytes then zeros.
	m_data.resize(count, 0);
	if (data != 0 && count > 0)
		memcpy(m_data.data(), data, count);
	m_pos = 0;
}

unsigned char* ByteArrayInputStream::data()
{
	return m_data.data();
}

int ByteArrayInputStream::read(void* buffer, int count)
{
	int n = available();
	if (count < n)
		n = count;
	// Covers both the end of the data and a negative count, which must not reach memcpy.
	if (n <= 0)
		return 0;
	memcpy(buffer, m_data.data() + m_pos, n);
	m_pos += n;
	return n;
}

int ByteArrayInputStream::skip(int count)
{
	int n = available();
	if (count < n)
		n = count;
	if (n <= 0)
		return 0;
	m_pos += n;
	return n;
}

bool ByteArrayInputStream::seek(int offset, SeekMode mode)
{
	// Wider than int, so that adding a large offset cannot overflow before the range check.
	long long pos;
	switch (mode)
	{
	case SEEKMODE_BEGIN:	pos = offset; break;
	case SEEKMODE_CURRENT:	pos = (long long)m_pos + offset; break;
	case SEEKMODE_END:		pos = (long long)m_data.size() + offset; break;
	default:				return false;
	}

	// The end itself is a valid position, and a refused seek leaves m_pos unchanged.
	if (pos < 0 || pos > m_data.size())
		return false;
	m_pos = (int)pos;
	return true;
}

int ByteArrayInputStream::available() const
{
	return m_data.size() - m_pos;
}

lang::String ByteArrayInputStream::toString() const
{
	return "ByteArrayInputStream";
}

} // io
