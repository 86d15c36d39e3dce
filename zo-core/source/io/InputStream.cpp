#include <io/InputStream.h>

namespace io
{

int InputStream::skip(int count)
{
	// Reading through a stack buffer keeps skip free of heap memory
	// for streams that cannot move their position.
	char buf[256];
	int total = 0;
	while (total < count)
	{
		int chunk = count - total;
		if (chunk > (int)sizeof(buf))
			chunk = (int)sizeof(buf);
		const int n = read(buf, chunk);
		if (n <= 0)
			break;
		total += n;
	}
	return total;
}

} // io
