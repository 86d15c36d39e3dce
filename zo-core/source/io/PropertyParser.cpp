#include <io/PropertyParser.h>
#include <io/IOException.h>
#include <lang/Format.h>
#include <algorithm>
#include <ctype.h>
#include <string.h>

namespace io
{

// Only ASCII white space counts: bytes above 127 belong to UTF-8 text.
static bool isSpace(char c)
{
	const unsigned char u = (unsigned char)c;
	return u < 128 && isspace(u);
}

static char toLowerAscii(char c)
{
	return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

static bool keyLess(const PropertyParser::Pair& a, const PropertyParser::Pair& b)
{
	return a.key.compareTo(b.key) < 0;
}

// A value is a number when the scanner reads it without error, it holds a
// digit, and nothing but white space follows what the scanner took.
static bool parseNumber(const char* value, double* out)
{
	int err = 0;
	const char* end = 0;
	const double v = lang::String::scanDouble(value, &end, &err);
	if (err != 0 || end == 0)
		return false;

	bool digit = false;
	for (const char* p = value; *p; ++p)
		digit = digit || (*p >= '0' && *p <= '9');
	if (!digit)
		return false;

	// The scanner leaves its position on the last character it read when
	// the text ends there.
	if (*end != 0 && ((*end >= '0' && *end <= '9') || *end == '.'))
		++end;
	for (; *end; ++end)
		if (!isSpace(*end))
			return false;

	*out = v;
	return true;
}

PropertyParser::PropertyParser(const lang::String& text, const lang::String& name) :
	m_len(0)
{
	reset(text, name);
}

PropertyParser::~PropertyParser()
{
}

void PropertyParser::reset(const lang::String& text, const lang::String& name)
{
	m_buf.clear();

	// Comments go first, so that a comment may follow a value and may hold
	// '='. The newline that ends a comment stays: the next line is a line
	// of its own and line numbers in messages stay true.
	const char* t = text.c_str();
	const int len = (int)strlen(t);
	for (int i = 0; i < len;)
	{
		if (t[i] == '-' && i + 1 < len && t[i+1] == '-')
		{
			while (i < len && t[i] != '\n')
				++i;
			continue;
		}
		m_buf.add(t[i++]);
	}

	m_text = lang::String(m_buf.data(), m_buf.size());
	m_len = m_text.length();
	m_name = name;

	m_buf.clear();
	m_pairs.clear();

	int pos = 0;
	int line = 1;
	for (;;)
	{
		skipComments(pos, line);
		if (pos >= m_len)
			break;

		parsePair(pos, line, m_buf);
		Pair pair;
		pair.key = m_buf.data();
		pair.value = m_buf.data() + pair.key.length() + 1;
		m_pairs.add(pair);
	}
	m_buf.clear();

	// Stable, so that equal keys keep the order of the text and a lookup
	// finds the same definition every run.
	std::stable_sort(m_pairs.begin(), m_pairs.end(), keyLess);
}

void PropertyParser::skipSpace(int& pos, int& line) const
{
	const char* t = m_text.c_str();
	while (pos < m_len && isSpace(t[pos]))
	{
		if (t[pos] == '\n')
			++line;
		++pos;
	}
}

void PropertyParser::skipComments(int& pos, int& line) const
{
	skipSpace(pos, line);
}

void PropertyParser::parsePair(int& pos, int& line, lang::Array<char>& out) const
{
	out.clear();
	skipSpace(pos, line);
	parseKey(pos, line, out);
	skipSpace(pos, line);
	if (pos >= m_len || m_text.charAt(pos) != '=')
		lang::throwError<IOException>(lang::Format("Missing \"{0}=<value>\" on line {1} of property set \"{2}\":\n{3}", out.data(), line, m_name, m_text));
	++pos;
	skipSpace(pos, line);
	parseValue(pos, line, out);
}

void PropertyParser::parseKey(int& pos, int& line, lang::Array<char>& out) const
{
	const char* t = m_text.c_str();
	while (pos < m_len && !isSpace(t[pos]) && t[pos] != '=')
		out.add(toLowerAscii(t[pos++]));
	out.add(0);
}

void PropertyParser::parseValue(int& pos, int& line, lang::Array<char>& out) const
{
	const char* t = m_text.c_str();
	const int start = out.size();
	while (pos < m_len && t[pos] != '\n' && t[pos] != ';')
		out.add(t[pos++]);
	int end = out.size();
	while (end > start && isSpace(out[end-1]))
		--end;
	out.resize(end);
	out.add(0);

	// A ';' ends the value like the end of a line; it is no part of
	// the next key.
	if (pos < m_len && t[pos] == ';')
		++pos;
}

bool PropertyParser::get(const char* key, lang::Array<char>& out) const
{
	Pair probe;
	probe.key = key;
	const Pair* end = m_pairs.end();
	const Pair* it = std::upper_bound(m_pairs.begin(), end, probe, keyLess);
	if (it == m_pairs.begin())
		return false;
	// The last of equal keys is the last definition in the text.
	--it;
	if (it->key != probe.key)
		return false;

	const int n = it->value.length();
	out.resize(n + 1);
	memcpy(out.data(), it->value.c_str(), n);
	out[n] = 0;
	return true;
}

bool PropertyParser::hasKey(const char* key) const
{
	return get(key, m_buf);
}

const char* PropertyParser::getString(const char* key) const
{
	return get(key, m_buf) ? m_buf.data() : 0;
}

bool PropertyParser::getBoolean(const char* key) const
{
	if (!get(key, m_buf))
		lang::throwError<IOException>(lang::Format("Failed to parse boolean, no key {0} in \"{1}\"", key, m_name));

	for (int i = 0; i < m_buf.size(); ++i)
		m_buf[i] = toLowerAscii(m_buf[i]);

	static const char* const TRUE_WORDS[] = { "enabled", "true", "1", "yes" };
	static const char* const FALSE_WORDS[] = { "disabled", "false", "0", "no" };
	for (int i = 0; i < 4; ++i)
	{
		if (strcmp(m_buf.data(), TRUE_WORDS[i]) == 0)
			return true;
		if (strcmp(m_buf.data(), FALSE_WORDS[i]) == 0)
			return false;
	}
	lang::throwError<IOException>(lang::Format("Failed to parse boolean {0} from \"{1}\"", key, m_name));
}

int PropertyParser::getInt(const char* key) const
{
	if (!get(key, m_buf))
		lang::throwError<IOException>(lang::Format("Failed to parse number, no key {0} in \"{1}\"", key, m_name));

	double v;
	if (!parseNumber(m_buf.data(), &v))
		lang::throwError<IOException>(lang::Format("Failed to parse integer {0} from \"{1}\"", key, m_name));
	// The range test also refuses infinities, and NaN fails the comparison.
	if (!(v > -2147483649.0 && v < 2147483648.0) || (double)(int)v != v)
		lang::throwError<IOException>(lang::Format("Failed to parse integer {0} from \"{1}\" (number is not integer)", key, m_name));
	return (int)v;
}

float PropertyParser::getFloat(const char* key) const
{
	if (!get(key, m_buf))
		lang::throwError<IOException>(lang::Format("Failed to parse number, no key {0} in \"{1}\"", key, m_name));

	double v;
	if (!parseNumber(m_buf.data(), &v))
		lang::throwError<IOException>(lang::Format("Failed to parse number {0} from \"{1}\"", key, m_name));
	return (float)v;
}

int PropertyParser::size() const
{
	return m_pairs.size();
}

} // io
