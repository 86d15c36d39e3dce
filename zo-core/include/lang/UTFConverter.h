#ifndef LANG_UTFCONVERTER_H
#define LANG_UTFCONVERTER_H

#include <lang/Converter.h>

namespace lang
{

/** Converter for single-byte, UTF-8, UTF-16 and UTF-32 text. */
class UTFConverter : public Converter
{
public:
	enum EncodingType
	{
		/** One byte per character: decodes 0 to 255, encodes only 0 to 127. */
		ENCODING_ASCII = 1,
		ENCODING_UTF8 = 2,
		/** Machine byte order; stored as ENCODING_UTF16_LE (the target is little-endian). */
		ENCODING_UTF16 = 3,
		ENCODING_UTF16_BE = 4,
		ENCODING_UTF16_LE = 5,
		/** Machine byte order; stored as ENCODING_UTF32_LE (the target is little-endian). */
		ENCODING_UTF32 = 6,
		ENCODING_UTF32_BE = 7,
		ENCODING_UTF32_LE = 8
	};

	explicit UTFConverter(EncodingType type);

	bool decode(const void* begin, const void* end, int* bytes, int* codePoint) const override;
	bool encode(void* dst, void* dstEnd, int* bytes, int codePoint) const override;

	/** The stored encoding (after the machine-order replacement). */
	EncodingType encoding() const { return m_type; }

private:
	EncodingType m_type;
};

} // lang

#endif
