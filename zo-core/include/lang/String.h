#ifndef LANG_STRING_H
#define LANG_STRING_H

#include <cstring>

namespace lang
{

class Converter;
template <class T> class Array;

/**
 * Value string of bytes (UTF-8 by convention), always zero-terminated, never
 * shared. Up to 15 bytes live in an inline buffer; longer texts live in a heap
 * block. The capacity never shrinks while the string lives and grows to the
 * larger of the need and one and a half times the current capacity.
 *
 * Bytes are not validated: a zero byte may stand inside the text. Positions
 * and counts are not range-checked beyond what each operation states.
 */
class String
{
public:
	/** Capacity of the inline buffer, not counting the terminating zero. */
	enum { INLINE_CAPACITY = 15 };

	String() { init(); }

	/** From a zero-terminated string (null gives the empty string). */
	String(const char* s)
	{
		init();
		if (s)
			assign(s, static_cast<unsigned>(strlen(s)));
	}

	/** From length bytes at s (zero bytes included). */
	String(const char* s, int length)
	{
		init();
		if (s && length > 0)
			assign(s, static_cast<unsigned>(length));
	}

	String(const String& other)
	{
		init();
		assign(other, 0, ~0u);
	}

	String(String&& other) noexcept
	{
		init();
		swap(other);
	}

	/** UTF-8 text from size bytes of data in the decoder's encoding; undecodable bytes are skipped. */
	String(const void* data, int size, const Converter& decoder);

	~String()
	{
		if (m_capacity > INLINE_CAPACITY)
			delete[] m_data.m_ptr;
	}

	String& operator=(const String& other) { return assign(other, 0, ~0u); }

	String& operator=(String&& other) noexcept
	{
		if (this != &other)
			swap(other);
		return *this;
	}

	String& operator=(const char* s)
	{
		return s ? assign(s, static_cast<unsigned>(strlen(s))) : assign("", 0u);
	}

	/** From zero-terminated UTF-16 text in machine byte order; cut surrogate pairs are dropped. */
	static String fromUTF16(const short* text);

	int length() const { return m_size; }
	bool empty() const { return m_size == 0; }
	int capacity() const { return m_capacity; }
	/** Makes room for n bytes of text (growth rule); the text is kept. */
	void reserve(int n);

	const char* c_str() const { return m_capacity > INLINE_CAPACITY ? m_data.m_ptr : m_data.m_buf; }

	/** The byte at i (unguarded). */
	char charAt(int i) const { return c_str()[i]; }

	/** Bytes [begin, end) as a new string. */
	String substring(int begin, int end) const
	{
		String s;
		s.assign(*this, begin, static_cast<unsigned>(end - begin));
		return s;
	}

	/** Bytes from begin to the end as a new string. */
	String substring(int begin) const { return substring(begin, m_size); }

	/** Replaces the text with min(s.length() - pos, n) bytes of s from pos; s may be this string. */
	String& assign(const String& s, int pos, unsigned n);

	/** Replaces the text with n bytes at p; p may point into this string's text. */
	String& assign(const char* p, unsigned n);

	/** Appends min(s.length() - pos, n) bytes of s from pos; s may be this string. */
	String& append(const String& s, int pos = 0, unsigned n = ~0u);

	/** Appends n bytes at p; p may point into this string's text. */
	String& append(const char* p, int n);

	String& append(char c) { return append(&c, 1); }

	String& operator+=(const String& s) { return append(s, 0, ~0u); }
	String& operator+=(const char* s) { return append(s, static_cast<int>(strlen(s))); }
	String& operator+=(char c) { return append(&c, 1); }

	/** First position >= from where sub occurs; -1 when none or when either string is empty. */
	int indexOf(const String& sub, int from = 0) const;

	/** First position >= from of the byte c; -1 when none. */
	int indexOf(char c, int from = 0) const;

	/**
	 * Last position <= from where sub occurs, from being lowered to
	 * length() - sub.length() when needed; an empty sub yields that start.
	 */
	int lastIndexOf(const String& sub, int from) const;

	/** Last occurrence of sub anywhere. */
	int lastIndexOf(const String& sub) const { return lastIndexOf(sub, m_size); }

	/** Last position of the byte c; -1 when none. */
	int lastIndexOf(char c) const;

	bool startsWith(const String& prefix) const
	{
		return prefix.m_size <= m_size && memcmp(c_str(), prefix.c_str(), prefix.m_size) == 0;
	}

	bool endsWith(const String& suffix) const
	{
		return suffix.m_size <= m_size && memcmp(c_str() + m_size - suffix.m_size, suffix.c_str(), suffix.m_size) == 0;
	}

	/** Copies bytes [begin, end) to dst; no zero is added, no bound is tested. */
	void getChars(int begin, int end, char* dst) const;

	/** Copies as much text as fits into dst of size bytes (size >= 1), zero-terminated. */
	void get(char* dst, int size) const;

	/**
	 * Encodes the text with encoder into dst, writing at most size bytes.
	 * Returns the total encoded length, which may exceed size.
	 */
	int getBytes(void* dst, int size, const Converter& encoder) const;

	/**
	 * Writes the text as machine-order UTF-16 into dst of n units (n >= 1),
	 * zero-terminated; returns the number of units before the zero.
	 */
	int getUTF16(short* dst, int n) const;

	/** Pieces between whole-string occurrences of delimiter; always at least one piece. */
	Array<String> split(const String& delimiter) const;

	/** ASCII letters upper-cased; bytes of 128 and above unchanged. */
	String toUpperCase() const;

	/** Java-style hash: h = h * 31 + byte, bytes taken as signed. */
	int hashCode() const;

	/** Negative, zero or positive as this orders before, with or after other (bytes unsigned). */
	int compareTo(const String& other) const;

	/**
	 * Skips white space and copies the following word into dst of size bytes
	 * (size >= 1), zero-terminated; *end (if not null) receives the address
	 * just after the word. Returns the number of bytes copied.
	 */
	static int scanString(const char* text, char* dst, int size, const char** end);

	/**
	 * Reads a decimal number (exponent letter e, E, d or D). *err (if not null)
	 * gets 0, or 623 for a point without digits around it, or 648 for an
	 * exponent without digits; *end (if not null) gets the scan position.
	 * Never throws; overflow gives an infinity.
	 */
	static double scanDouble(const char* text, const char** end, int* err);

	void swap(String& other) noexcept;

private:
	union Data
	{
		char m_buf[INLINE_CAPACITY + 1];
		char* m_ptr;
	};

	Data m_data;
	int m_size;
	int m_capacity;

	void init()
	{
		m_data.m_buf[0] = 0;
		m_size = 0;
		m_capacity = INLINE_CAPACITY;
	}

	char* buffer() { return m_capacity > INLINE_CAPACITY ? m_data.m_ptr : m_data.m_buf; }

	/** Makes room for at least n bytes, keeping the text. */
	void grow(unsigned n);
	/** Sets the size to n (growing if needed); new bytes are zero. */
	void setLength(int n);
};

bool operator==(const String& a, const String& b);
bool operator==(const String& a, const char* b);
inline bool operator==(const char* a, const String& b) { return b == a; }
inline bool operator!=(const String& a, const String& b) { return !(a == b); }
inline bool operator!=(const String& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const String& b) { return !(b == a); }
inline bool operator<(const String& a, const String& b) { return a.compareTo(b) < 0; }
inline bool operator>(const String& a, const String& b) { return a.compareTo(b) > 0; }
inline bool operator<=(const String& a, const String& b) { return a.compareTo(b) <= 0; }
inline bool operator>=(const String& a, const String& b) { return a.compareTo(b) >= 0; }

String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(const char* a, const String& b);
String operator+(const String& a, char b);

} // lang

#endif
