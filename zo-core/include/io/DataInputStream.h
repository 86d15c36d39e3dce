#ifndef IO_DATAINPUTSTREAM_H
#define IO_DATAINPUTSTREAM_H

#include <io/FilterInputStream.h>
#include <io/DataInput.h>
#include <lang/Array.h>

namespace io
{

/**
 * Reads typed big-endian values from any input stream.
 * Every typed read throws io::IOException "Unexpected end of file in {0}."
 * when fewer bytes remain than it needs.
 */
class DataInputStream : public FilterInputStream, public DataInput
{
public:
	/** Wraps in, which is not owned: the caller keeps it alive. */
	explicit DataInputStream(InputStream* in);
	~DataInputStream() override;

	int read(void* buffer, int count) override;
	int skip(int count) override;
	bool seek(int offset, SeekMode mode) override;

	void readFully(void* buffer, int count) override;
	bool readBoolean() override;
	uint8_t readByte() override;
	int8_t readChar() override;
	lang::String readChars(int count) override;
	double readDouble() override;
	float readFloat() override;
	int32_t readInt() override;
	int16_t readShort() override;
	lang::String readUTF() override;
	void readUTF(char* buffer, int size) override;

private:
	lang::Array<char> m_buf;

	DataInputStream(const DataInputStream&);
	DataInputStream& operator=(const DataInputStream&);
};

} // io

#endif // IO_DATAINPUTSTREAM_H
