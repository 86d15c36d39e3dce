// Reading a file or a download whole, bounded by its stated length.
#include "ReadWhole.h"

#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <io/InputStream.h>
#include <lang/Format.h>

lang::Array<unsigned char> readWhole(io::InputStream& in, int maxSize, const lang::String& what)
{
	const int size = in.available();
	if (size < 0)
		lang::throwError<io::IOException>(lang::Format("{0} has no known length", what));
	// More than any such file or reply holds is the data's fault, not the reading's.
	if (size > maxSize)
		lang::throwError<io::DataCorruptedException>(lang::Format("{0} is too large", what));
	lang::Array<unsigned char> bytes(size);
	int got = 0;
	while (got < size)
	{
		const int n = in.read(bytes.data() + got, size - got);
		if (n <= 0)
			lang::throwError<io::IOException>(lang::Format("Failed to read {1,#} bytes from {0}", what, size));
		got += n;
	}
	return bytes;
}
