#ifndef READWHOLE_H
#define READWHOLE_H

#include <lang/Array.h>
#include <lang/String.h>

namespace io
{
class InputStream;
}

/**
 * The whole of a stream whose length is known beforehand: its available() bytes.
 * A length that is unknown (negative) or above maxSize is refused before anything
 * is allocated, and so is a stream that ends early, each naming what is read:
 * a length above maxSize with io::DataCorruptedException, as no data of the kind
 * is that long, the others with io::IOException.
 */
lang::Array<unsigned char> readWhole(io::InputStream& in, int maxSize, const lang::String& what);

#endif
