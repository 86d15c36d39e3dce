#include <lang/Formattable.h>
#include <lang/Integer.h>

#include <cstdio>
#include <cstring>

namespace lang
{

Formattable::Formattable() : m_dbl(0.0), m_type(VALUE_NONE) {}
Formattable::Formattable(double v) : m_dbl(v), m_type(VALUE_NUMBER) {}
Formattable::Formattable(float v) : m_dbl(v), m_type(VALUE_NUMBER) {}
Formattable::Formattable(int v) : m_dbl(v), m_type(VALUE_NUMBER) {}
Formattable::Formattable(unsigned v) : m_dbl(v), m_type(VALUE_NUMBER) {}
Formattable::Formattable(long v) : m_dbl(static_cast<double>(v)), m_type(VALUE_NUMBER) {}
Formattable::Formattable(unsigned long v) : m_dbl(static_cast<double>(v)), m_type(VALUE_NUMBER) {}
Formattable::Formattable(long long v) : m_dbl(static_cast<double>(v)), m_type(VALUE_NUMBER) {}
Formattable::Formattable(unsigned long long v) : m_dbl(static_cast<double>(v)), m_type(VALUE_NUMBER) {}
Formattable::Formattable(const char* str) : m_dbl(0.0), m_str(str ? str : ""), m_type(VALUE_STRING) {}
Formattable::Formattable(const String& str) : m_dbl(0.0), m_str(str), m_type(VALUE_STRING) {}

// Copies len bytes of text into the room and zero-terminates inside it:
// a text that fills the room exactly gives up its last byte for the zero.
static int copyText(char* buf, int size, const char* text, int len)
{
	if (size > 0)
	{
		std::memcpy(buf, text, len < size ? len : size);
		if (len < size)
			buf[len] = 0;
		else
			buf[size - 1] = 0;
	}
	return len;
}

// snprintf with a zero room only measures; with room it writes the same
// bytes copyText would (cut and zero-terminated), so numbers need no scratch
// buffer and are never cut at a fixed length.
static int printNumber(char* buf, int size, const String& pattern, int specStart, double v)
{
	char* out = size > 0 ? buf : nullptr;
	size_t room = size > 0 ? static_cast<size_t>(size) : 0;

	const char* patternEnd = pattern.c_str() + pattern.length();
	// A start outside the pattern reads as an empty number format.
	const char* spec = specStart >= 0 && specStart <= pattern.length() ? pattern.c_str() + specStart : patternEnd;
	const char* specEnd = spec;
	while (specEnd < patternEnd && *specEnd != '}')
		++specEnd;

	int width = 0;
	int decimals = 0;
	bool fixed = false;
	bool fraction = false;
	char letter = 0;
	for (const char* s = spec; s < specEnd && !letter; ++s)
	{
		switch (*s)
		{
		case 'X': case 'x': case 'i': case 'd':
			letter = *s;
			break;
		case '.':
			fraction = true;
			break;
		case '0':
			if (fraction)
				++decimals;
			else
			{
				++width;
				fixed = true;
			}
			break;
		case '#':
			if (fraction)
				++decimals;
			else
				fixed = true;
			break;
		default:
			break;
		}
	}

	// The integer conversions saturate like the handheld's float-to-int
	// instruction did, so out-of-range numbers print as the 32-bit limits
	// instead of being undefined; NaN prints as 0 for the same reason.
	int n;
	switch (letter)
	{
	case 'X':
		n = std::snprintf(out, room, "%X", static_cast<unsigned>(Integer::fromDouble(v)));
		break;
	case 'x':
		n = std::snprintf(out, room, "%x", static_cast<unsigned>(Integer::fromDouble(v)));
		break;
	case 'i':
		n = std::snprintf(out, room, "%i", Integer::fromDouble(v));
		break;
	case 'd':
		n = std::snprintf(out, room, "%d", Integer::fromDouble(v));
		break;
	default:
		if (decimals == 0 && !fixed)
			n = std::snprintf(out, room, "%g", v);
		else if (width == 0)
			n = std::snprintf(out, room, "%.*f", decimals, v);
		else
			n = std::snprintf(out, room, "%0*.*f", width, decimals, v);
		break;
	}
	if (n < 0)
	{
		// Only a width beyond what printf can count gets here; print nothing.
		if (out)
			out[0] = 0;
		return 0;
	}
	return n;
}

int Formattable::format(char* buf, int size, const String& pattern, int specStart) const
{
	switch (m_type)
	{
	case VALUE_STRING:
		return copyText(buf, size, m_str.c_str(), m_str.length());
	case VALUE_NUMBER:
		return printNumber(buf, size, pattern, specStart, m_dbl);
	default:
		return 0;
	}
}

} // lang
