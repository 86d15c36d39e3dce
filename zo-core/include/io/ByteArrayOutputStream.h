#ifndef IO_BYTEARRAYOUTPUTSTREAM_H
#define IO_BYTEARRAYOUTPUTSTREAM_H

#include <io/OutputStream.h>
#include <lang/Array.h>

namespace io
{

/** Output stream that appends everything written to a growable byte array. */
class ByteArrayOutputStream : public OutputStream
{
public:
	/** Reserves max(32,capacity) bytes when capacity >= 1, nothing otherwise. */
	explicit ByteArrayOutputStream(int capacity = 0);
	~ByteArrayOutputStream() override;

	/** Appends count bytes; a count below 1 appends nothing. */
	void write(const void* data, int count) override;

	lang::String toString() const override;

	/** The bytes written so far; owned by the stream and valid while it lives. */
	const lang::Array<unsigned char>& toByteArray() const;

	/** Pointer to the bytes written so far (null when nothing was written yet). */
	const unsigned char* data() const;

	/** Number of bytes written so far. */
	int size() const;

private:
	lang::Array<unsigned char>* m_array;

	ByteArrayOutputStream(const ByteArrayOutputStream&);
	ByteArrayOutputStream& operator=(const ByteArrayOutputStream&);
};

} // io

#endif // IO_BYTEARRAYOUTPUTSTREAM_H
