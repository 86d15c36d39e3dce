/*
 * Stores text as counted bytes, inline while short and in a heap block when larger, and converts
 * it to and from other encodings and numbers. m_capacity excludes the terminating zero and also
 * tells where the text lives: above INLINE_CAPACITY the string owns a heap block. Changes that
 * need more room go through grow, after which the caller writes the text, m_size and the zero.
 * Positions and lengths count bytes, not characters, and the conversions treat the stored bytes as
 * UTF-8.
 */
#include <lang/String.h>
#include <lang/Array.h>
#include <lang/OutOfMemoryException.h>
#include <lang/UTFConverter.h>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>

namespace lang
{

// Weights of the first 18 fraction digits; later digits are weighed by
// repeated multiplication by 0.1.
extern const double FRAC_TABLE[18] = {
	1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9,
	1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18};

namespace
{

bool isSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigitChar(char c)
{
	return c >= '0' && c <= '9';
}

} // namespace

// The capacity travels with m_data because it decides whether the pointer is an owned heap block.
// Nothing is allocated, so this cannot fail.
void String::swap(String& other) noexcept
{
	Data d = m_data;
	m_data = other.m_data;
	other.m_data = d;
	const int size = m_size;
	m_size = other.m_size;
	other.m_size = size;
	const int cap = m_capacity;
	m_capacity = other.m_capacity;
	other.m_capacity = cap;
}

// Makes room for n bytes plus the zero and keeps the text. Capacity grows by half or to n,
// whichever is larger: from 100, a need of 101 gives 150 and a need of 400 gives 400.
void String::grow(unsigned n)
{
	if (n <= static_cast<unsigned>(m_capacity))
		return;
	// The capacity and the block size (capacity + 1) must stay in int range.
	if (n > static_cast<unsigned>(INT_MAX - 1))
		throw_OutOfMemoryException();
	int64_t cap = static_cast<int64_t>(m_capacity) + m_capacity / 2;
	if (cap < static_cast<int64_t>(n))
		cap = n;
	if (cap > INT_MAX - 1)
		cap = INT_MAX - 1;

	char* block = new (std::nothrow) char[cap + 1];
	if (!block)
		throw_OutOfMemoryException();
	// The copy must come before m_ptr and m_capacity change, since c_str() still reads the old
	// storage here.
	memcpy(block, c_str(), static_cast<size_t>(m_size) + 1);
	if (m_capacity > INLINE_CAPACITY)
		delete[] m_data.m_ptr;
	m_data.m_ptr = block;
	m_capacity = static_cast<int>(cap);
}

void String::reserve(int n)
{
	if (n > m_capacity)
		grow(static_cast<unsigned>(n));
}

// Added bytes are zeroed, so a caller may fill them later through buffer(). Shrinking keeps the
// capacity. n must not be negative.
void String::setLength(int n)
{
	if (n > m_capacity)
		grow(static_cast<unsigned>(n));
	char* buf = buffer();
	if (n > m_size)
		memset(buf + m_size, 0, static_cast<size_t>(n - m_size));
	m_size = n;
	buf[n] = 0;
}

// Takes at most n bytes from pos, cut at the end of s, so ~0u means the whole rest. pos must lie
// within 0 to the length of s, as it is not checked.
String& String::assign(const String& s, int pos, unsigned n)
{
	unsigned count = static_cast<unsigned>(s.m_size - pos);
	if (n < count)
		count = n;

	// A part of the string itself always fits, so it is only moved to the front; the ranges may
	// overlap, hence memmove.
	if (&s == this)
	{
		char* buf = buffer();
		if (pos > 0 && count > 0)
			memmove(buf, buf + pos, count);
		m_size = static_cast<int>(count);
		buf[count] = 0;
		return *this;
	}

	if (count > static_cast<unsigned>(m_capacity))
	{
		// The old text is not kept, so drop it before growing to save the copy.
		m_size = 0;
		buffer()[0] = 0;
		grow(count);
	}
	char* buf = buffer();
	if (count > 0)
		memcpy(buf, s.c_str() + pos, count);
	m_size = static_cast<int>(count);
	buf[count] = 0;
	return *this;
}

String& String::assign(const char* p, unsigned n)
{
	const char* text = c_str();
	// A pointer into the own text becomes a position, because the path below may free the block it
	// points into. The count is then also cut at the end of the text.
	if (p && p >= text && p < text + m_size)
		return assign(*this, static_cast<int>(p - text), n);

	if (n > static_cast<unsigned>(m_capacity))
	{
		m_size = 0;
		buffer()[0] = 0;
		grow(n);
	}
	char* buf = buffer();
	if (n > 0)
		memcpy(buf, p, n);
	m_size = static_cast<int>(n);
	buf[n] = 0;
	return *this;
}

String& String::append(const String& s, int pos, unsigned n)
{
	unsigned count = static_cast<unsigned>(s.m_size - pos);
	if (n < count)
		count = n;
	if (count == 0)
		return *this;
	// Summed in 64 bits so that two large lengths cannot wrap before the limit is checked.
	const uint64_t need = static_cast<uint64_t>(m_size) + count;
	if (need > static_cast<uint64_t>(m_capacity))
	{
		if (need > static_cast<uint64_t>(INT_MAX - 1))
			throw_OutOfMemoryException();
		grow(static_cast<unsigned>(need));
	}
	// Source address taken after growth, so appending the string to itself works.
	char* buf = buffer();
	memmove(buf + m_size, s.c_str() + pos, count);
	m_size += static_cast<int>(count);
	buf[m_size] = 0;
	return *this;
}

String& String::append(const char* p, int n)
{
	if (n <= 0)
		return *this;
	const char* text = c_str();
	if (p >= text && p <= text + m_capacity)
	{
		// p points into this string's own block: re-base it after growth.
		const ptrdiff_t offset = p - text;
		const uint64_t need = static_cast<uint64_t>(m_size) + n;
		if (need > static_cast<uint64_t>(INT_MAX - 1))
			throw_OutOfMemoryException();
		grow(static_cast<unsigned>(need));
		p = c_str() + offset;
	}
	else
	{
		const uint64_t need = static_cast<uint64_t>(m_size) + n;
		if (need > static_cast<uint64_t>(INT_MAX - 1))
			throw_OutOfMemoryException();
		grow(static_cast<unsigned>(need));
	}
	char* buf = buffer();
	memmove(buf + m_size, p, n);
	m_size += static_cast<int>(n);
	buf[m_size] = 0;
	return *this;
}

// Decodes size bytes with the given decoder and stores them as UTF-8. A byte that does not start a
// decodable character is skipped and decoding resumes at the next one; characters UTF-8 cannot
// encode are dropped. Both passes must make the same choices, or the text would not match the
// length reserved for it.
String::String(const void* data, int size, const Converter& decoder)
{
	init();
	if (!data || size <= 0)
		return;

	// Two passes, one allocation: count the UTF-8 length, then write it.
	const uint8_t* const begin = static_cast<const uint8_t*>(data);
	const uint8_t* const end = begin + size;
	UTFConverter utf8(UTFConverter::ENCODING_UTF8);
	char scratch[8];
	int64_t total = 0;
	for (const uint8_t* p = begin; p < end;)
	{
		int bytes = 0;
		int cp = 0;
		if (!decoder.decode(p, end, &bytes, &cp) || bytes <= 0)
		{
			++p;
			continue;
		}
		p += bytes;
		int out = 0;
		if (utf8.encode(scratch, scratch + sizeof(scratch), &out, cp))
			total += out;
	}
	if (total <= 0)
		return;
	if (total > INT_MAX - 1)
		throw_OutOfMemoryException();
	setLength(static_cast<int>(total));

	char* dst = buffer();
	char* const dstEnd = dst + total;
	for (const uint8_t* p = begin; p < end;)
	{
		int bytes = 0;
		int cp = 0;
		if (!decoder.decode(p, end, &bytes, &cp) || bytes <= 0)
		{
			++p;
			continue;
		}
		p += bytes;
		int out = 0;
		if (utf8.encode(dst, dstEnd, &out, cp))
			dst += out;
	}
}

String String::fromUTF16(const short* text)
{
	if (!text)
		return String();
	int count = 0;
	while (text[count] != 0)
		++count;
	// The constructor takes a byte count, twice the number of units, which must fit an int.
	if (count > INT_MAX / 2)
		throw_OutOfMemoryException();
	return String(text, count * 2, UTFConverter(UTFConverter::ENCODING_UTF16));
}

// Finds the first match at or after from. An empty sub is never found, unlike in lastIndexOf, and
// split depends on that to end.
int String::indexOf(const String& sub, int from) const
{
	if (m_size == 0 || sub.m_size == 0)
		return -1;
	if (from < 0)
		from = 0;
	const char* text = c_str();
	const char* s = sub.c_str();
	const int last = m_size - sub.m_size;
	for (int i = from; i <= last; ++i)
	{
		if (text[i] == s[0] && memcmp(text + i, s, static_cast<size_t>(sub.m_size)) == 0)
			return i;
	}
	return -1;
}

int String::indexOf(char c, int from) const
{
	if (from < 0)
		from = 0;
	if (from >= m_size)
		return -1;
	const char* text = c_str();
	const void* hit = memchr(text + from, c, static_cast<size_t>(m_size - from));
	return hit ? static_cast<int>(static_cast<const char*>(hit) - text) : -1;
}

int String::lastIndexOf(const String& sub, int from) const
{
	int start = from;
	// The last possible start is where sub still fits: length 10 and a sub of 3 turn a from of 9
	// into 7. A sub longer than the text makes it negative, meaning no match.
	if (static_cast<int64_t>(from) + sub.m_size > m_size)
		start = m_size - sub.m_size;
	if (start < 0)
		return -1;
	if (sub.m_size == 0)
		return start;
	const char* text = c_str();
	for (int i = start; i >= 0; --i)
	{
		if (memcmp(text + i, sub.c_str(), static_cast<size_t>(sub.m_size)) == 0)
			return i;
	}
	return -1;
}

int String::lastIndexOf(char c) const
{
	const char* text = c_str();
	for (int i = m_size - 1; i >= 0; --i)
		if (text[i] == c)
			return i;
	return -1;
}

// Copies the bytes only; no terminating zero is added, and the range is not checked against the
// length.
void String::getChars(int begin, int end, char* dst) const
{
	if (begin < end)
		memcpy(dst, c_str() + begin, static_cast<size_t>(end - begin));
}

void String::get(char* dst, int size) const
{
	if (size < 1)
		return;
	// One byte is kept for the zero: "hello" into a size of 4 gives "hel".
	const int count = m_size < size ? m_size : size - 1;
	memcpy(dst, c_str(), static_cast<size_t>(count));
	dst[count] = 0;
}

// Re-encodes the text and returns the byte count of the full result, even when dst holds less, so
// a result above size means it was cut. Undecodable bytes and characters the encoder refuses are
// left out of both.
int String::getBytes(void* dst, int size, const Converter& encoder) const
{
	if (m_size == 0)
		return 0;
	uint8_t* out = static_cast<uint8_t*>(dst);
	const uint8_t* p = reinterpret_cast<const uint8_t*>(c_str());
	const uint8_t* const end = p + m_size;
	UTFConverter utf8(UTFConverter::ENCODING_UTF8);
	uint8_t scratch[8];
	int written = 0;
	int total = 0;
	while (p < end)
	{
		int bytes = 0;
		int cp = 0;
		if (!utf8.decode(p, end, &bytes, &cp))
		{
			++p;
			continue;
		}
		p += bytes;
		int n = 0;
		if (!encoder.encode(scratch, scratch + sizeof(scratch), &n, cp))
			continue;
		// A character's bytes may be cut at the end of dst; the total counts them all.
		for (int i = 0; i < n && written < size; ++i)
			out[written++] = scratch[i];
		total += n;
	}
	return total;
}

int String::getUTF16(short* dst, int n) const
{
	if (n < 1)
		return 0;
	// Doubling a large n would overflow, so the byte room is capped.
	const int room = n > INT_MAX / 2 ? INT_MAX : n * 2;
	int r = getBytes(dst, room, UTFConverter(UTFConverter::ENCODING_UTF16)) / 2;
	// getBytes counts the full text, which may exceed dst; the result is cut to n - 1 units to
	// leave one for the zero.
	if (r >= n)
		r = n - 1;
	dst[r] = 0;
	return r;
}

// Empty parts are kept: "a,,b" split at "," gives "a", "" and "b". With no match, or an empty
// delimiter, the whole text is the single part.
Array<String> String::split(const String& delimiter) const
{
	Array<String> parts;
	int begin = 0;
	int i = indexOf(delimiter, 0);
	while (i != -1)
	{
		parts.add(substring(begin, i));
		begin = i + delimiter.m_size;
		i = indexOf(delimiter, begin);
	}
	parts.add(substring(begin, m_size));
	return parts;
}

String String::toUpperCase() const
{
	String s(*this);
	char* buf = s.buffer();
	for (int i = 0; i < s.m_size; ++i)
	{
		const unsigned char c = static_cast<unsigned char>(buf[i]);
		// Bytes from 128 up belong to multi-byte UTF-8 characters and must stay unchanged.
		if (c < 128)
			buf[i] = static_cast<char>(toupper(c));
	}
	return s;
}

int String::hashCode() const
{
	uint32_t h = 0;
	const char* text = c_str();
	// Unsigned arithmetic makes the wrap-around defined, and bytes count as signed on every
	// platform. "ab" gives 97 * 31 + 98 = 3105.
	for (int i = 0; i < m_size; ++i)
		h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i])));
	return static_cast<int>(h);
}

int String::compareTo(const String& other) const
{
	const int n = m_size < other.m_size ? m_size : other.m_size;
	const int c = memcmp(c_str(), other.c_str(), static_cast<size_t>(n));
	if (c != 0)
		return c;
	// When the common part is equal the shorter text comes first, so "ab" sorts before "abc".
	return m_size < other.m_size ? -1 : (m_size > other.m_size ? 1 : 0);
}

// Copies the next word, cut to size - 1 bytes, and returns the number copied. end is set behind
// the whole word even when the copy was cut, so the next scan does not start in its middle.
int String::scanString(const char* text, char* dst, int size, const char** end)
{
	const char* p = text;
	while (isSpace(*p))
		++p;
	const char* word = p;
	while (*p && !isSpace(*p))
		++p;
	const int length = static_cast<int>(p - word);
	int count = 0;
	if (size >= 1)
	{
		count = length < size ? length : size - 1;
		memcpy(dst, word, static_cast<size_t>(count));
		dst[count] = 0;
	}
	if (end)
		*end = p;
	return count;
}

// Reads space, a sign, digits, a fraction and an exponent, in that order; "12.5e1" builds the
// mantissa 12.5 and returns 125. err stays 0 except for a point without digits or an exponent
// without digits. Null or empty text gives 0 with no error.
double String::scanDouble(const char* text, const char** end, int* err)
{
	int localErr = 0;
	const char* localEnd = nullptr;
	if (!err)
		err = &localErr;
	if (!end)
		end = &localEnd;
	*err = 0;
	const char* s = text;
	*end = s;
	if (!s || !*s)
		return 0.0;

	// The scan position always names the character being examined; when the
	// text runs out it stays on the last character read.
	while (isSpace(*s))
	{
		if (!s[1])
		{
			*end = s;
			return 0.0;
		}
		++s;
	}

	double sign = 1.0;
	if (*s == '-' || *s == '+')
	{
		sign = *s == '-' ? -1.0 : 1.0;
		if (!s[1])
		{
			*end = s;
			return 0.0;
		}
		++s;
	}
	const double infinity = sign * HUGE_VAL;

	// Magnitude at or past the largest finite double becomes an infinity of the read sign.
	auto ranged = [sign, infinity](double mantissa) {
		const double v = sign * mantissa;
		return std::fabs(v) >= DBL_MAX ? infinity : v;
	};

	double mantissa = 0.0;
	bool digits = false;
	while (isDigitChar(*s))
	{
		// Checked before multiplying, so an overlong number returns a signed infinity at this
		// digit.
		if (mantissa * 10.0 >= DBL_MAX)
		{
			*end = s;
			return infinity;
		}
		mantissa = mantissa * 10.0 + (*s - '0');
		digits = true;
		if (!s[1])
		{
			*end = s;
			return ranged(mantissa);
		}
		++s;
	}

	if (*s == '.')
	{
		if (!s[1])
		{
			*end = s;
			return digits ? ranged(mantissa) : 0.0;
		}
		++s;
		// A point needs a digit on at least one side: "5." is 5, but ".x" is an error.
		if (!digits && !isDigitChar(*s))
		{
			*end = s;
			*err = 623;
			return 0.0;
		}
		int k = 0;
		double weight = 1.0;
		while (isDigitChar(*s))
		{
			++k;
			weight = k <= 18 ? FRAC_TABLE[k - 1] : weight * 0.1;
			mantissa += (*s - '0') * weight;
			digits = true;
			if (!s[1])
			{
				*end = s;
				return ranged(mantissa);
			}
			++s;
		}
	}

	double exponent = 0.0;
	if (*s == 'e' || *s == 'E' || *s == 'd' || *s == 'D')
	{
		double expSign = 1.0;
		if (!s[1])
		{
			// A letter that ends the text: nothing more to read, no number.
			*end = s;
			return 0.0;
		}
		++s;
		if (*s == '-' || *s == '+')
		{
			expSign = *s == '-' ? -1.0 : 1.0;
			if (!s[1])
			{
				*end = s;
				return 0.0;
			}
			++s;
		}
		if (!isDigitChar(*s))
		{
			*end = s;
			*err = 648;
			return 0.0;
		}
		while (isDigitChar(*s))
		{
			// Kept as a double, so a long run of digits cannot wrap as an int would.
			exponent = exponent * 10.0 + (*s - '0');
			if (exponent >= DBL_MAX)
			{
				*end = s;
				return infinity;
			}
			if (!s[1])
				break;
			++s;
		}
		exponent *= expSign;
	}
	else if (!digits)
	{
		*end = s;
		return 0.0;
	}

	*end = s;
	const double power = std::pow(10.0, exponent);
	if (power >= DBL_MAX)
		return infinity;
	return ranged(power * mantissa);
}

bool operator==(const String& a, const String& b)
{
	return a.length() == b.length() && memcmp(a.c_str(), b.c_str(), static_cast<size_t>(a.length())) == 0;
}

bool operator==(const String& a, const char* b)
{
	// A null pointer compares equal to an empty string.
	if (!b)
		return a.length() == 0;
	const size_t n = strlen(b);
	return n == static_cast<size_t>(a.length()) && memcmp(a.c_str(), b, n) == 0;
}

String operator+(const String& a, const String& b)
{
	String s;
	// Reserving the sum first means at most one allocation for both appends; ~0u then takes each
	// operand to its end.
	s.reserve(a.length() + b.length());
	s.append(a, 0, ~0u);
	s.append(b, 0, ~0u);
	return s;
}

String operator+(const String& a, const char* b)
{
	const int n = static_cast<int>(strlen(b));
	String s;
	s.reserve(a.length() + n);
	s.append(a, 0, ~0u);
	s.append(b, n);
	return s;
}

String operator+(const char* a, const String& b)
{
	const int n = static_cast<int>(strlen(a));
	String s;
	s.reserve(n + b.length());
	s.append(a, n);
	s.append(b, 0, ~0u);
	return s;
}

String operator+(const String& a, char b)
{
	String s;
	s.reserve(a.length() + 1);
	s.append(a, 0, ~0u);
	s.append(b);
	return s;
}

} // lang
