#ifndef IO_BYTEARRAYINPUTSTREAM_H
#define IO_BYTEARRAYINPUTSTREAM_H

#include <io/InputStream.h>
#include <lang/Array.h>

namespace io
{

/**
 * Input stream over its own copy of a block of bytes.
 * Can be refilled any number of times with reset().
 */
class ByteArrayInputStream : public InputStream
{
public:
	ByteArrayInputStream();

	/**
	 * Copies count bytes from data. With null data the stream holds
	 * count zero bytes, which the caller then fills through data().
	 */
	ByteArrayInputStream(const void* data, int count);

	~ByteArrayInputStream() override;

	/**
	 * Replaces the contents and rewinds. With null data the first bytes
	 * keep their previous values and the rest become zero.
	 * reset(0,0) empties the stream.
	 */
	void reset(const void* data, int count);

	/** Writable pointer to the stream's own bytes, valid until the next reset(). */
	unsigned char* data();

	int read(void* buffer, int count) override;
	int skip(int count) override;

	/**
	 * Moves the position. Positions outside the data and unknown
	 * modes are refused: the result is false and nothing moves.
	 */
	bool seek(int offset, SeekMode mode) override;

	int available() const override;
	lang::String toString() const override;

private:
	lang::Array<unsigned char>	m_data;
	int							m_pos;

	ByteArrayInputStream(const ByteArrayInputStream&);
	ByteArrayInputStream& operator=(const ByteArrayInputStream&);
};

} // io

#endif // IO_BYTEARRAYINPUTSTREAM_H
