/*
 * Decodes numbers and strings from the wrapped stream. Multi-byte values are taken high byte first
 * whatever the machine's byte order, and the typed readers rest on readFully, which turns a short
 * read into an IOException.
 */
#include <io/DataInputStream.h>
#include <io/IOException.h>
#include <lang/UTFConverter.h>
#include <lang/Format.h>
#include <string.h>

namespace io
{

DataInputStream::DataInputStream(InputStream* in) :
	FilterInputStream(in)
{
}

DataInputStream::~DataInputStream()
{
}

int DataInputStream::read(void* buffer, int count)
{
	return FilterInputStream::read(buffer, count);
}

int DataInputStream::skip(int count)
{
	return FilterInputStream::skip(count);
}

bool DataInputStream::seek(int offset, SeekMode mode)
{
	return FilterInputStream::seek(offset, mode);
}

void DataInputStream::readFully(void* buffer, int count)
{
	// One read only: the streams below deliver all that remains in one call,
	// so a short result means the data ended.
	if (read(buffer, count) != count)
		lang::throwError<IOException>(lang::Format("Unexpected end of file in {0}.", toString()));
}

bool DataInputStream::readBoolean()
{
	uint8_t b;
	readFully(&b, 1);
	return b != 0;
}

uint8_t DataInputStream::readByte()
{
	uint8_t b;
	readFully(&b, 1);
	return b;
}

int8_t DataInputStream::readChar()
{
	uint8_t b;
	readFully(&b, 1);
	return (int8_t)b;
}

lang::String DataInputStream::readChars(int count)
{
	lang::String s;
	char chunk[250];
	int chunkLen = 0;
	for (int i = 0; i < count; ++i)
	{
		chunk[chunkLen++] = (char)readChar();
		// Flushed at 249 characters to leave the last of the 250 bytes for the terminator: 300
		// characters go out as 249 and then 51.
		if (chunkLen == 249 || i + 1 == count)
		{
			// Text is taken up to its first zero byte: a zero cuts off
			// the rest of its chunk.
			chunk[chunkLen] = 0;
			s += chunk;
			chunkLen = 0;
		}
	}
	return s;
}

double DataInputStream::readDouble()
{
	uint8_t b[8];
	readFully(b, 8);
	uint64_t bits = 0;
	for (int i = 0; i < 8; ++i)
		bits = (bits << 8) | b[i];
	double v;
	// Copies the bit pattern; a pointer cast would break the aliasing rules.
	memcpy(&v, &bits, sizeof(v));
	return v;
}

float DataInputStream::readFloat()
{
	const uint32_t bits = (uint32_t)readInt();
	float v;
	memcpy(&v, &bits, sizeof(v));
	return v;
}

int32_t DataInputStream::readInt()
{
	uint8_t b[4];
	readFully(b, 4);
	// Each byte is made unsigned first, since shifting 0x80 or more by 24 does not fit a signed
	// int. Bytes 0, 0, 1, 2 give 258.
	return (int32_t)(((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | (uint32_t)b[3]);
}

int16_t DataInputStream::readShort()
{
	uint8_t b[2];
	readFully(b, 2);
	return (int16_t)(((unsigned)b[0] << 8) | (unsigned)b[1]);
}

lang::String DataInputStream::readUTF()
{
	// The length is a signed 16-bit value, so a text has at most 32767 bytes and 0x8000 or above
	// comes out negative.
	const int len = readShort();
	if (len < 0)
		lang::throwError<IOException>(lang::Format("Invalid UTF-8 data in {0}.", toString()));
	if (len == 0)
		return lang::String();

	m_buf.resize(len + 1, 0);
	readFully(m_buf.data(), len);
	lang::UTFConverter utf8(lang::UTFConverter::ENCODING_UTF8);
	return lang::String(m_buf.data(), len, utf8);
}

// Stores the bytes as they are, without the conversion the String overload makes.
void DataInputStream::readUTF(char* buffer, int size)
{
	const int len = readShort();
	if (len < 0)
		lang::throwError<IOException>(lang::Format("Invalid UTF-8 data in {0}.", toString()));
	// Equality is refused too, as the terminator needs a byte: a length of 9 needs a size of 10.
	if (len >= size)
		lang::throwError<IOException>(lang::Format("Too small buffer ({0,#}) for UTF-8 data in {1}.", size, toString()));
	readFully(buffer, len);
	buffer[len] = 0;
}

} // io
