#ifndef TESTSUPPORT_HUFFMAN16ENCODER_H
#define TESTSUPPORT_HUFFMAN16ENCODER_H

#include <cstdint>
#include <map>
#include <vector>

namespace testsupport
{

/** Code length of each symbol. */
typedef std::map<uint16_t, int> Huffman16Lengths;

/**
 * Huffman code lengths for the symbol frequencies of values: a lone distinct
 * symbol gets length 0. Throws std::runtime_error when a length would pass 32.
 */
Huffman16Lengths huffman16Lengths(const std::vector<uint16_t>& values);

/**
 * The length table and symbols of a Huffman16 stream: one entry per length in
 * ascending order, symbols grouped by length and ascending within one length.
 */
std::vector<uint8_t> huffman16Table(const Huffman16Lengths& lengths);

/**
 * A whole Huffman16 stream for values under the given code lengths (canonical
 * codes, most significant code bit first, stream bits packed from bit 0 of
 * each byte). Every value must have a length.
 */
std::vector<uint8_t> huffman16Encode(const Huffman16Lengths& lengths, const std::vector<uint16_t>& values);

/** A whole Huffman16 stream for values with code lengths from their frequencies. */
std::vector<uint8_t> huffman16Encode(const std::vector<uint16_t>& values);

} // testsupport

#endif
