#ifndef IO_FILTERINPUTSTREAM_H
#define IO_FILTERINPUTSTREAM_H

#include <io/InputStream.h>

namespace io
{

/**
 * Input stream that forwards every operation to another stream.
 * The wrapped stream is neither owned nor reference-counted:
 * the caller keeps it alive while the filter is used.
 */
class FilterInputStream : public InputStream
{
public:
	explicit FilterInputStream(InputStream* in);
	~FilterInputStream() override;

	int read(void* buffer, int count) override;
	int skip(int count) override;
	bool seek(int offset, SeekMode mode) override;
	int available() const override;
	lang::String toString() const override;

private:
	InputStream* m_in;

	FilterInputStream(const FilterInputStream&);
	FilterInputStream& operator=(const FilterInputStream&);
};

} // io

#endif // IO_FILTERINPUTSTREAM_H
