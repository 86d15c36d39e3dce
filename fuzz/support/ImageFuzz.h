#ifndef FUZZ_IMAGEFUZZ_H
#define FUZZ_IMAGEFUZZ_H

#include <io/FileFormat.h>
#include <cstddef>
#include <cstdint>

namespace fuzz
{

/**
 * Reads the bytes as an image file of the given kind, every surface, converted
 * to 32-bit ARGB (block-compressed surfaces the reader cannot convert are
 * taken as they are). Only the reader's own exceptions are expected.
 */
void readImage(const uint8_t* data, size_t size, io::FileFormat kind);

} // fuzz

#endif
