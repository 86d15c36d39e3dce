#ifndef IO_INPUTSTREAM_H
#define IO_INPUTSTREAM_H

#include <lang/Object.h>
#include <lang/String.h>

namespace io
{

/**
 * Abstract byte source. File, documents-folder and memory streams deliver
 * everything that remains, up to the count asked for, in one read call.
 */
class InputStream : public lang::Object
{
public:
	/** Origin of a seek. */
	enum SeekMode
	{
		/** From the start of the data. */
		SEEKMODE_BEGIN = 0,
		/** From the current position. */
		SEEKMODE_CURRENT = 1,
		/** From the end of the data. */
		SEEKMODE_END = 2
	};

	/**
	 * Copies up to count bytes into buffer.
	 * @return Number of bytes copied, 0 at the end of the data.
	 */
	virtual int read(void* buffer, int count) = 0;

	/**
	 * Moves count bytes on, or to the end when fewer remain.
	 * The default reads and discards through a small stack buffer.
	 * @return Number of bytes passed over.
	 */
	virtual int skip(int count);

	/**
	 * Moves the read position. Never throws.
	 * @return true when the position was set.
	 */
	virtual bool seek(int offset, SeekMode mode) = 0;

	/** Number of bytes from the current position to the end. */
	virtual int available() const = 0;

	/** Short text naming the stream, used in messages. */
	virtual lang::String toString() const = 0;
};

} // io

#endif // IO_INPUTSTREAM_H
