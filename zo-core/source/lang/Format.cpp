/*
 * Expands a pattern with up to four arguments into text. A placeholder is a brace, one digit for
 * the argument index and an optional specification after a comma, which the argument itself
 * interprets. The buffer version writes what fits and still counts the full length; the String
 * version relies on that count to try a stack buffer first and repeat on the heap when needed.
 */
#include <lang/Format.h>
#include <lang/FormatException.h>
#include <lang/OutOfMemoryException.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace lang
{

Format::Format() : m_argc(0) {}

Format::Format(const String& pattern) : m_pattern(pattern), m_argc(0) {}

Format::Format(const String& pattern, const Formattable& arg0) : m_pattern(pattern), m_argc(1)
{
	m_args[0] = arg0;
}

Format::Format(const String& pattern, const Formattable& arg0, const Formattable& arg1) : m_pattern(pattern), m_argc(2)
{
	m_args[0] = arg0;
	m_args[1] = arg1;
}

Format::Format(const String& pattern, const Formattable& arg0, const Formattable& arg1, const Formattable& arg2) : m_pattern(pattern), m_argc(3)
{
	m_args[0] = arg0;
	m_args[1] = arg1;
	m_args[2] = arg2;
}

Format::Format(const String& pattern, const Formattable& arg0, const Formattable& arg1, const Formattable& arg2, const Formattable& arg3) : m_pattern(pattern), m_argc(4)
{
	m_args[0] = arg0;
	m_args[1] = arg1;
	m_args[2] = arg2;
	m_args[3] = arg3;
}

Format::~Format() {}

int Format::format(char* buf, int size) const
{
	if (size < 1)
		return 1;
	const int n = m_pattern.length();
	if (n == 0)
	{
		buf[0] = 0;
		return 1;
	}

	const char* p = m_pattern.c_str();
	// Kept wide so that a message longer than an int can count is reported
	// instead of wrapping; the caller's buffer is always indexed below size.
	long long length = 0;
	bool escaped = false;
	for (int i = 0; i < n;)
	{
		const char c = p[i];
		if (c == '{' && !escaped && i + 1 < n)
		{
			int close = i + 1;
			while (close < n && p[close] != '}')
				++close;
			if (close == n)
				throwError<FormatException>(Format("Failed to format \"{0}\", '}' not found after {1}", m_pattern, i + 1));
			if (close == i + 1)
				throwError<FormatException>(Format("Failed to format \"{0}\", argument index not found at {1}", m_pattern, i + 1));
			const char digit = p[i + 1];
			if (digit < '0' || digit > '9')
				throwError<FormatException>(Format("Failed to format \"{0}\", digit expected at {1}", m_pattern, i + 1));
			const int index = digit - '0';
			if (index >= m_argc)
				throwError<FormatException>(Format("Failed to format \"{0}\", invalid argument index at {1}", m_pattern, i + 1));

			// For {1,#} the specification starts at the #; for {1} it starts at the closing brace
			// and so reads as empty. Index i + 2 is inside the pattern because close lies at or
			// after it.
			const int specStart = p[i + 2] == ',' ? i + 3 : i + 2;
			// Once the buffer is full the argument gets a null buffer and no room, and only its
			// length is added.
			const int room = length < size ? static_cast<int>(size - length) : 0;
			length += m_args[index].format(room > 0 ? buf + length : nullptr, room, m_pattern, specStart);
			i = close + 1;
		}
		else if (c == '\\' && !escaped)
		{
			// The next character is taken literally, so an escaped opening brace starts no
			// placeholder.
			escaped = true;
			++i;
		}
		else
		{
			if (length < size)
				buf[length] = c;
			++length;
			escaped = false;
			++i;
		}
		if (length > INT_MAX - 2)
			throw_OutOfMemoryException();
	}

	if (length < size)
		buf[length] = 0;
	else
		buf[size - 1] = 0;
	// The count includes the terminating zero: "abc" gives 4, whatever the buffer size.
	return static_cast<int>(length + 1);
}

String Format::format() const
{
	const int STACK_SIZE = 512;
	char buf[STACK_SIZE];
	const int r = format(buf, STACK_SIZE);
	if (r < STACK_SIZE)
		return String(buf);

	std::unique_ptr<char, void (*)(void*)> heap(static_cast<char*>(std::calloc(static_cast<size_t>(r) + 2, 1)), std::free);
	if (!heap)
		throw_OutOfMemoryException();
	format(heap.get(), r + 2);
	return String(heap.get());
}

} // lang
