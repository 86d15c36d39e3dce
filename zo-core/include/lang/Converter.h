#ifndef LANG_CONVERTER_H
#define LANG_CONVERTER_H

#include <lang/Object.h>

namespace lang
{

/**
 * One-character text decoder and encoder. Converters hold no mutable state;
 * they are usually made on the stack for one conversion.
 */
class Converter : public Object
{
public:
	~Converter() override {}

	/**
	 * Reads one character from [begin, end). On success stores the code point
	 * and the number of bytes used; on failure returns false and leaves a status
	 * in *bytes: 0 input exhausted, 1 bad or cut sequence, 2 cut surrogate pair.
	 */
	virtual bool decode(const void* begin, const void* end, int* bytes, int* codePoint) const = 0;

	/**
	 * Writes one code point into [dst, dstEnd). On success stores the byte count;
	 * on failure (no room, or not representable) returns false with *bytes = 0.
	 */
	virtual bool encode(void* dst, void* dstEnd, int* bytes, int codePoint) const = 0;
};

} // lang

#endif
