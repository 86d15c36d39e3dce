/*
 * Converts single code points between raw bytes and an integer, for ASCII, UTF-8, UTF-16 and
 * UTF-32. The constructor settles the encoding, and decode and encode both switch on it without
 * changing any state. Each successful call handles one character and gives its length through
 * bytes, so a caller can walk a buffer by advancing by that count.
 */
#include <lang/UTFConverter.h>
#include <cstddef>
#include <cstdint>

namespace lang
{

// decode and encode have no case for the plain UTF-16 and UTF-32 types; without this mapping both
// would fall through to default and fail.
UTFConverter::UTFConverter(EncodingType type) :
	m_type(type)
{
	// The target machine is little-endian: machine order means little-endian.
	if (m_type == ENCODING_UTF16)
		m_type = ENCODING_UTF16_LE;
	else if (m_type == ENCODING_UTF32)
		m_type = ENCODING_UTF32_LE;
}

// The range is half-open, and codePoint is written only on success. An empty range gives a length
// of 0, while a malformed or cut-off UTF-8 sequence gives 1.
bool UTFConverter::decode(const void* begin, const void* end, int* bytes, int* codePoint) const
{
	const uint8_t* src = static_cast<const uint8_t*>(begin);
	const ptrdiff_t avail = static_cast<const uint8_t*>(end) - src;

	switch (m_type)
	{
	case ENCODING_ASCII:
		if (avail < 1)
		{
			*bytes = 0;
			return false;
		}
		*codePoint = src[0];
		*bytes = 1;
		return true;

	case ENCODING_UTF8:
	{
		if (avail < 1)
		{
			*bytes = 0;
			return false;
		}
		const unsigned c = src[0];
		if (c < 0x80)
		{
			*codePoint = static_cast<int>(c);
			*bytes = 1;
			return true;
		}
		// Count the 1 bits after the leading one: the number of continuation bytes.
		int k = 0;
		for (unsigned mask = 0x40; mask && (c & mask); mask >>= 1)
			++k;
		// k is 0 for a stray continuation byte (0x80 to 0xBF) and above 3 for lead bytes from 0xF8
		// up. The reported length of 1 lets a caller resume at the next byte.
		if (k < 1 || k > 3 || avail < k + 1)
		{
			*bytes = 1;
			return false;
		}
		// Continuation bytes are not checked; over-long forms and surrogates pass.
		unsigned cp = c & (0x3Fu >> k);
		// Each step appends six payload bits. For E2 82 AC, k is 2 and the lead leaves 2; the
		// steps give 0x82 and then 0x20AC.
		for (int i = 1; i <= k; ++i)
			cp = (cp << 6) | (src[i] & 0x3Fu);
		*codePoint = static_cast<int>(cp);
		*bytes = k + 1;
		return true;
	}

	case ENCODING_UTF16_BE:
	case ENCODING_UTF16_LE:
	{
		if (avail < 2)
		{
			*bytes = 0;
			return false;
		}
		const bool be = m_type == ENCODING_UTF16_BE;
		auto unitAt = [src, be](int i) -> unsigned {
			return be ? (src[i] << 8u) | src[i + 1] : src[i] | (src[i + 1] << 8u);
		};
		const unsigned u = unitAt(0);
		if (u >= 0xD800 && u <= 0xDBFF)
		{
			if (avail < 4)
			{
				*bytes = 2;
				return false;
			}
			// Each surrogate carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 +
			// 0x200 = 0x1F600.
			const unsigned low = unitAt(2);
			*codePoint = static_cast<int>(0x10000u + ((u - 0xD800u) << 10) + ((low - 0xDC00u) & 0x3FFu));
			*bytes = 4;
			return true;
		}
		*codePoint = static_cast<int>(u);
		*bytes = 2;
		return true;
	}

	case ENCODING_UTF32_BE:
	case ENCODING_UTF32_LE:
	{
		if (avail < 4)
		{
			*bytes = 0;
			return false;
		}
		uint32_t v;
		if (m_type == ENCODING_UTF32_BE)
			v = (uint32_t(src[0]) << 24) | (uint32_t(src[1]) << 16) | (uint32_t(src[2]) << 8) | src[3];
		else
			v = (uint32_t(src[3]) << 24) | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
		*codePoint = static_cast<int>(v);
		*bytes = 4;
		return true;
	}

	default:
		return false;
	}
}

// Room is checked for the whole character before the first byte is stored, so a failed call leaves
// dst untouched and sets bytes to 0. A negative codePoint becomes a huge unsigned value, which
// only the UTF-32 cases accept.
bool UTFConverter::encode(void* dst, void* dstEnd, int* bytes, int codePoint) const
{
	uint8_t* out = static_cast<uint8_t*>(dst);
	const ptrdiff_t room = static_cast<uint8_t*>(dstEnd) - out;
	const uint32_t cp = static_cast<uint32_t>(codePoint);
	int n = 0;

	switch (m_type)
	{
	case ENCODING_ASCII:
		if (room >= 1 && cp <= 127)
		{
			out[0] = static_cast<uint8_t>(cp);
			n = 1;
		}
		break;

	case ENCODING_UTF8:
		if (cp < 0x80)
		{
			if (room >= 1)
			{
				out[0] = static_cast<uint8_t>(cp);
				n = 1;
			}
		}
		else if (cp < 0x800)
		{
			if (room >= 2)
			{
				out[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
				out[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
				n = 2;
			}
		}
		else if (cp < 0x10000)
		{
			if (room >= 3)
			{
				out[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
				out[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
				out[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
				n = 3;
			}
		}
		else if (cp < 0x200000)
		{
			if (room >= 4)
			{
				out[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
				out[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
				out[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
				out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
				n = 4;
			}
		}
		break;

	case ENCODING_UTF16_BE:
	case ENCODING_UTF16_LE:
	{
		// Past 0x10FFFF no surrogate pair can hold the value.
		if (cp > 0x10FFFF)
			break;
		uint16_t units[2];
		int count;
		if (cp < 0x10000)
		{
			units[0] = static_cast<uint16_t>(cp);
			count = 1;
		}
		else
		{
			// Removing 0x10000 leaves at most 20 bits, ten for each unit: 0x1F600 leaves 0xF600,
			// which splits into D83D and DE00.
			const uint32_t v = cp - 0x10000;
			units[0] = static_cast<uint16_t>(0xD800 + ((v >> 10) & 0x3FF));
			units[1] = static_cast<uint16_t>(0xDC00 + (v & 0x3FF));
			count = 2;
		}
		if (room >= count * 2)
		{
			for (int i = 0; i < count; ++i)
			{
				const uint8_t hi = static_cast<uint8_t>(units[i] >> 8);
				const uint8_t lo = static_cast<uint8_t>(units[i] & 0xFF);
				out[i * 2] = m_type == ENCODING_UTF16_BE ? hi : lo;
				out[i * 2 + 1] = m_type == ENCODING_UTF16_BE ? lo : hi;
			}
			n = count * 2;
		}
		break;
	}

	case ENCODING_UTF32_BE:
	case ENCODING_UTF32_LE:
		if (room >= 4)
		{
			// Shifting picks bytes by value, so the output order does not depend on the machine; i
			// = 0 is the lowest byte and lands last in big-endian.
			for (int i = 0; i < 4; ++i)
			{
				const uint8_t b = static_cast<uint8_t>(cp >> (8 * i));
				out[m_type == ENCODING_UTF32_BE ? 3 - i : i] = b;
			}
			n = 4;
		}
		break;

	default:
		break;
	}

	*bytes = n;
	return n > 0;
}

} // lang
