/*
 * Extracts the title of an HTML page as one line of text. pageTitle finds the title element,
 * decodes its character references into a raw string, then collapses the white space. The input is
 * a pointer and a length, and every scan stops at its end, so it needs no terminating zero. A page
 * without a title tag gives an empty string.
 */
#include <pf/linux/PageTitle.h>
#include <lang/Character.h>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace pf
{

static const char* findNoCase(const char* from, const char* end, const char* what)
{
	const size_t n = strlen(what);
	for (const char* p = from; p + n <= end; ++p)
	{
		if (strncasecmp(p, what, n) == 0)
			return p;
	}
	return nullptr;
}

static void appendUTF8(lang::String& out, unsigned long cp)
{
	// A reference to no character, or to a surrogate, reads as U+FFFD like in a browser.
	if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
		cp = 0xFFFD;
	if (cp < 0x80)
	{
		out.append(static_cast<char>(cp));
	}
	else if (cp < 0x800)
	{
		// For example U+00E9: 0xE9 >> 6 is 3 and the low six bits are 0x29, which gives the bytes
		// C3 A9.
		out.append(static_cast<char>(0xC0 | (cp >> 6)));
		out.append(static_cast<char>(0x80 | (cp & 0x3F)));
	}
	else if (cp < 0x10000)
	{
		out.append(static_cast<char>(0xE0 | (cp >> 12)));
		out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
		out.append(static_cast<char>(0x80 | (cp & 0x3F)));
	}
	else
	{
		out.append(static_cast<char>(0xF0 | (cp >> 18)));
		out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
		out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
		out.append(static_cast<char>(0x80 | (cp & 0x3F)));
	}
}

/** Decodes the reference at p (just after '&'); returns where the text goes on, or null when it is no reference. */
static const char* decodeReference(const char* p, const char* end, lang::String& out)
{
	static const struct
	{
		const char* name;
		char c;
	} s_named[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}, {"nbsp;", ' '}};
	if (p < end && *p == '#')
	{
		const bool hex = p + 1 < end && (p[1] == 'x' || p[1] == 'X');
		const char* digits = p + (hex ? 2 : 1);
		unsigned long cp = 0;
		const char* q = digits;
		// Eight digits at most keep the value within 32 bits, whether hex or decimal. A ninth
		// digit then stands where ';' is required, so the reference is refused.
		while (q < end && q - digits < 8 && (hex ? isxdigit(static_cast<unsigned char>(*q)) : isdigit(static_cast<unsigned char>(*q))))
		{
			cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(lang::Character::hexDigitValue(*q));
			++q;
		}
		if (q == digits || q >= end || *q != ';')
			return nullptr;
		appendUTF8(out, cp);
		return q + 1;
	}
	for (const auto& entity : s_named)
	{
		const size_t n = strlen(entity.name);
		// Names match in lower case and with their semicolon only; "&amp" alone stays as text.
		if (static_cast<size_t>(end - p) >= n && strncmp(p, entity.name, n) == 0)
		{
			out.append(entity.c);
			return p + n;
		}
	}
	return nullptr;
}

lang::String pageTitle(const char* html, int length)
{
	const char* end = html + (length > 0 ? length : 0);
	const char* open = html;
	// "<title" must be the whole tag name, not the start of "<titlebar>".
	while ((open = findNoCase(open, end, "<title")) != nullptr)
	{
		const char next = open + 6 < end ? open[6] : 0;
		if (next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '/')
			break;
		open += 6;
	}
	if (!open)
		return lang::String();
	// The tag may carry attributes, so the text starts after the next '>'.
	const char* text = static_cast<const char*>(memchr(open, '>', end - open));
	if (!text)
		return lang::String();
	++text;
	const char* close = findNoCase(text, end, "</title");
	// A title that is never closed runs to the end of the input.
	if (!close)
		close = end;

	lang::String raw;
	for (const char* p = text; p < close;)
	{
		if (*p == '&')
		{
			const char* after = decodeReference(p + 1, close, raw);
			if (after)
			{
				p = after;
				continue;
			}
		}
		// An '&' that starts no reference is copied like other characters.
		raw.append(*p++);
	}

	// Collapsing comes after decoding, so that spaces written as references collapse too.
	lang::String title;
	bool space = false;
	for (int i = 0; i < raw.length(); ++i)
	{
		const char c = raw.charAt(i);
		if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f')
		{
			space = true;
			continue;
		}
		// A pending space is written only before a later character, which drops leading and
		// trailing ones: "  a \n b " becomes "a b".
		if (space && title.length() > 0)
			title.append(' ');
		space = false;
		title.append(c);
	}
	return title;
}

} // pf
