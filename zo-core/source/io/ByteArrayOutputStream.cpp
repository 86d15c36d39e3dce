/*
 * Collects written bytes in one growing array that the stream owns and deletes. toByteArray and
 * data expose that array without copying, so a pointer from data may go stale at the next write.
 */
#include <io/ByteArrayOutputStream.h>
#include <lang/OutOfMemoryException.h>
#include <limits.h>
#include <string.h>

namespace io
{

ByteArrayOutputStream::ByteArrayOutputStream(int capacity) :
	m_array(new lang::Array<unsigned char>)
{
	if (capacity >= 1)
		m_array->setNewCapacity(capacity < 32 ? 32 : capacity);
}

ByteArrayOutputStream::~ByteArrayOutputStream()
{
	delete m_array;
}

void ByteArrayOutputStream::write(const void* data, int count)
{
	if (count < 1)
		return;

	const int oldSize = m_array->size();
	// Compared by subtraction, because oldSize + count could itself overflow.
	if (count > INT_MAX - oldSize)
		lang::throw_OutOfMemoryException();

	m_array->resize(oldSize + count, 0);
	memcpy(m_array->data() + oldSize, data, count);
}

lang::String ByteArrayOutputStream::toString() const
{
	return "ByteArrayOutputStream";
}

const lang::Array<unsigned char>& ByteArrayOutputStream::toByteArray() const
{
	return *m_array;
}

const unsigned char* ByteArrayOutputStream::data() const
{
	return m_array->data();
}

int ByteArrayOutputStream::size() const
{
	return m_array->size();
}

} // io
