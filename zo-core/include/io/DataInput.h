#ifndef IO_DATAINPUT_H
#define IO_DATAINPUT_H

#include <lang/String.h>
#include <stdint.h>

namespace io
{

/**
 * Typed reads of big-endian data. Never deleted through this type,
 * hence no virtual destructor.
 */
class DataInput
{
public:
	virtual int skip(int count) = 0;
	virtual int read(void* buffer, int count) = 0;

	/** Reads exactly count bytes or throws io::IOException. */
	virtual void readFully(void* buffer, int count) = 0;

	/** One byte, any non-zero value is true. */
	virtual bool readBoolean() = 0;

	/** One unsigned byte, 0 to 255. */
	virtual uint8_t readByte() = 0;

	/** One signed byte, -128 to 127. */
	virtual int8_t readChar() = 0;

	/** count single bytes taken as text, cut at a zero byte within each chunk. */
	virtual lang::String readChars(int count) = 0;

	virtual double readDouble() = 0;
	virtual float readFloat() = 0;
	virtual int32_t readInt() = 0;
	virtual int16_t readShort() = 0;

	/** Signed 16-bit length followed by that many UTF-8 bytes. */
	virtual lang::String readUTF() = 0;

	/**
	 * Length-prefixed string copied raw into buffer of size bytes
	 * and zero-terminated there.
	 */
	virtual void readUTF(char* buffer, int size) = 0;

protected:
	~DataInput() {}
};

} // io

#endif // IO_DATAINPUT_H
