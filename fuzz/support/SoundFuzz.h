#ifndef FUZZ_SOUNDFUZZ_H
#define FUZZ_SOUNDFUZZ_H

#include <io/FileFormat.h>
#include <cstddef>
#include <cstdint>

namespace fuzz
{

/**
 * Reads the bytes as a sound file of the given kind: the header, all of the
 * PCM in order, then pieces out of order (a jump back to the start, into the
 * middle and past the end), as the mixer does when a clip loops or is
 * restarted. Only the reader's own exceptions are expected.
 */
void readSound(const uint8_t* data, size_t size, io::FileFormat kind);

} // fuzz

#endif
