/*
 * Pins down the behaviour of the byte string class: how its buffer grows and is reused, how it
 * compares, searches, splits and hashes, and how it converts to and from other encodings. Text is
 * held as UTF-8 with an explicit length, so zero bytes count as content and lengths are in bytes.
 * Most tests run a table of inputs and expected results, where the edge rows carry the contract.
 */
#include <lang/Array.h>
#include <lang/String.h>
#include <lang/UTFConverter.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lang::String;

namespace
{

// Copies by length, so a zero byte inside a piece would not cut it short.
std::vector<std::string> pieces(const lang::Array<String>& parts)
{
	std::vector<std::string> out;
	for (const String& s : parts)
		out.emplace_back(s.c_str(), s.length());
	return out;
}

TEST(StringTest, GrowsToLargerOfNeedAndOneAndAHalf)
{
	struct Case
	{
		const char* start;
		const char* appended;
		int capacity;
	};
	// The new capacity is the larger of the needed length and one and a half times the old
	// capacity. In the third row 35 are needed and growth alone would give 15 + 7 = 22.
	const Case cases[] = {
		{"", "123456789012345", 15},             // fits inline
		{"123456789012345", "x", 22},            // 15 + 15 / 2
		{"123456789012345", "12345678901234567890", 35}, // need wins
		{"1234567890123456789012", "x", 33},     // 22 + 11
	};
	for (const Case& c : cases)
	{
		String s(c.start);
		s += c.appended;
		const std::string expect = std::string(c.start) + c.appended;
		EXPECT_EQ(s.capacity(), c.capacity) << expect;
		EXPECT_EQ(std::string(s.c_str()), expect);
		EXPECT_EQ(s.length(), static_cast<int>(expect.size()));
		EXPECT_EQ(s.c_str()[s.length()], '\0');
	}
}

TEST(StringTest, ShorteningKeepsCapacity)
{
	String s("a text well past the inline buffer");
	const int cap = s.capacity();
	s = "ab";
	EXPECT_EQ(s.capacity(), cap);
	EXPECT_EQ(s, "ab");
}

TEST(StringTest, AssignsPartOfItselfInPlace)
{
	String s("abcdefg");
	// Source and destination overlap in one buffer, so the bytes have to be moved in an
	// overlap-proof way before the end is cut off.
	s.assign(s, 2, 3);
	EXPECT_EQ(s, "cde");

	String heap("0123456789abcdefghijklmnop");
	// The argument points into the string's own heap buffer, which must not be released or
	// overwritten before the copy.
	heap.assign(heap.c_str() + 10, 6);
	EXPECT_EQ(heap, "abcdef");

	String all("xyz");
	all = all;
	EXPECT_EQ(all, "xyz");
}

TEST(StringTest, AppendsItself)
{
	// The three lengths cover staying inline, moving from the inline buffer to the heap (10 + 10 >
	// 15), and growing a heap buffer. When the buffer changes, the source pointer goes stale
	// unless the old bytes are kept until the copy is done.
	const char* texts[] = {"ab", "0123456789", "a text long enough to live on the heap"};
	for (const char* t : texts)
	{
		String s(t);
		s += s;
		EXPECT_EQ(std::string(s.c_str()), std::string(t) + t);
		String p(t);
		p.append(p.c_str() + 1, 1);
		EXPECT_EQ(std::string(p.c_str()), std::string(t) + t[1]);
	}
}

TEST(StringTest, KeepsZeroBytes)
{
	// The explicit length keeps the zero byte, while a plain C string ends at it. Equality must
	// therefore go by length and not stop at a terminator.
	String s("a\0b", 3);
	EXPECT_EQ(s.length(), 3);
	EXPECT_NE(s, String("a"));
	EXPECT_EQ(s, String("a\0b", 3));
	EXPECT_EQ(s.charAt(2), 'b');
	String t = s + s;
	EXPECT_EQ(t.length(), 6);
}

TEST(StringTest, ComparesBytesUnsignedThenLength)
{
	struct Case
	{
		const char* a;
		const char* b;
		int sign;
	};
	const Case cases[] = {
		{"a", "b", -1},
		{"ab", "abc", -1},
		{"abc", "abc", 0},
		{"\xC3\xA9", "z", 1}, // bytes above 127 order after ASCII
		{"", "a", -1},
		{"B", "a", -1}, // case-sensitive
	};
	for (const Case& c : cases)
	{
		const String a(c.a), b(c.b);
		const int got = a.compareTo(b);
		// Reduces the result to -1, 0 or 1, as only the sign of compareTo() is checked, not its
		// size.
		EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
		EXPECT_EQ(a < b, c.sign < 0);
		EXPECT_EQ(a > b, c.sign > 0);
		EXPECT_EQ(a == b, c.sign == 0);
		EXPECT_EQ(a != c.b, c.sign != 0);
	}
}

TEST(StringTest, Concatenates)
{
	EXPECT_EQ(String("ab") + String("cd"), "abcd");
	EXPECT_EQ(String("ab") + "cd", "abcd");
	EXPECT_EQ("ab" + String("cd"), "abcd");
	EXPECT_EQ(String("ab") + 'c', "abc");
	// The end index is exclusive: 3 to 6 gives three characters.
	EXPECT_EQ(String("0123456789").substring(3, 6), "345");
}

TEST(StringTest, SplitsAtWholeDelimiter)
{
	struct Case
	{
		const char* text;
		const char* delimiter;
		std::vector<std::string> expected;
	};
	// A text with n delimiters gives n + 1 pieces, so empty pieces survive at the start, middle
	// and end, and an empty text gives one empty piece. An empty delimiter leaves the text whole.
	const Case cases[] = {
		{"a,,b", ",", {"a", "", "b"}},
		{"a,", ",", {"a", ""}},
		{"", ",", {""}},
		{"abc", "", {"abc"}},
		{"a::b:c", "::", {"a", "b:c"}},
		{",a", ",", {"", "a"}},
		{"path/to/file.png", "/", {"path", "to", "file.png"}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(pieces(String(c.text).split(c.delimiter)), c.expected) << c.text;
}

TEST(StringTest, FindsSubstrings)
{
	struct Case
	{
		const char* text;
		const char* sub;
		int from;
		int first;
		int last;
	};
	// indexOf takes the first match starting at or after from, lastIndexOf the last one starting
	// at or before it: "bc" in "abcabc" from 2 gives 4 and 1. An empty search text is never found
	// forwards, but backwards it gives from, limited to the length.
	const Case cases[] = {
		{"abcdef", "", 0, -1, 0},
		{"abcdef", "", 3, -1, 3},
		{"abcdef", "", 10, -1, 6},
		{"abcdef", "ef", 5, -1, 4},
		{"abcdef", "ef", 0, 4, -1},
		{"abcabc", "bc", 0, 1, -1},
		{"abcabc", "bc", 2, 4, 1},
		{"abcabc", "bc", 6, -1, 4},
		{"", "a", 0, -1, -1},
		{"ab", "abc", 0, -1, -1},
	};
	for (const Case& c : cases)
	{
		const String text(c.text);
		EXPECT_EQ(text.indexOf(c.sub, c.from), c.first) << c.text << " / " << c.sub << " from " << c.from;
		EXPECT_EQ(text.lastIndexOf(c.sub, c.from), c.last) << c.text << " / " << c.sub << " from " << c.from;
	}
	EXPECT_EQ(String("a/b/c").lastIndexOf('/'), 3);
	EXPECT_EQ(String("a/b/c").indexOf('/', 2), 3);
}

TEST(StringTest, CopiesOutWithinBounds)
{
	const String s("hello");
	char small[1] = {'x'};
	// The size includes the terminator, so one byte leaves room for the zero only.
	s.get(small, 1);
	EXPECT_EQ(small[0], '\0');

	char buf[4];
	s.get(buf, 4);
	EXPECT_STREQ(buf, "hel");
	char big[16];
	s.get(big, 16);
	EXPECT_STREQ(big, "hello");

	char chars[4] = {'-', '-', '-', '-'};
	// Copies the range from 1 up to but not including 3 and adds no terminator, so the dashes
	// after it stay.
	s.getChars(1, 3, chars);
	EXPECT_EQ(std::string(chars, 4), "el--");
	s.getChars(3, 3, chars);
	EXPECT_EQ(std::string(chars, 4), "el--");
}

TEST(StringTest, ScansWords)
{
	const char* text = "  hello world";
	char dst[4];
	const char* end = nullptr;
	EXPECT_EQ(String::scanString(text, dst, 4, &end), 3);
	EXPECT_STREQ(dst, "hel");
	// The word is cut to fit dst but skipped as a whole: two spaces and five letters put the end
	// at 7, ready for the next call.
	EXPECT_EQ(end, text + 7);

	char word[16];
	EXPECT_EQ(String::scanString(end, word, 16, &end), 5);
	EXPECT_STREQ(word, "world");
	EXPECT_EQ(*end, '\0');
	EXPECT_EQ(String::scanString(" \t\r\n", word, 16, nullptr), 0);
	EXPECT_STREQ(word, "");
}

TEST(StringTest, UpperCasesAsciiOnly)
{
	EXPECT_EQ(String("caf\xC3\xA9 ok").toUpperCase(), "CAF\xC3\xA9 OK");
	EXPECT_EQ(String("a1_z").toUpperCase(), "A1_Z");
}

TEST(StringTest, ConvertsToUTF16)
{
	struct Case
	{
		const char* text;
		int n;
		int result;
		std::vector<short> units; // written units including the zero
	};
	// n counts units including the closing zero, while the result leaves it out: "ab" with n = 2
	// keeps one letter. A code point above 0xFFFF takes two units.
	const Case cases[] = {
		{"\xC3\xA9", 8, 1, {0xE9, 0}},
		{"\xC3\xA9", 1, 0, {0}},
		{"ab", 2, 1, {'a', 0}},
		{"\xF0\x9F\x98\x80", 8, 2, {short(0xD83D), short(0xDE00), 0}},
		{"a\x80z", 8, 2, {'a', 'z', 0}}, // a stray continuation byte is skipped
		{"", 4, 0, {0}},
	};
	for (const Case& c : cases)
	{
		// Left uninitialised, so only the units the case expects to be written are compared.
		short dst[8];
		EXPECT_EQ(String(c.text).getUTF16(dst, c.n), c.result) << c.text;
		EXPECT_EQ(std::vector<short>(dst, dst + c.units.size()), c.units) << c.text;
	}
}

TEST(StringTest, GetBytesCountsBeyondTheBuffer)
{
	// The literal is split because the hex escape would otherwise take in the letters a and b as
	// further digits.
	const String s("\xE2\x82\xAC" "ab"); // euro sign then two letters
	unsigned char buf[4] = {0x55, 0x55, 0x55, 0x55};
	lang::UTFConverter be(lang::UTFConverter::ENCODING_UTF16_BE);
	// Three characters need 2 bytes each, so the result is 6 although only 3 bytes are written;
	// the letter a is cut after its first byte.
	EXPECT_EQ(s.getBytes(buf, 3, be), 6);
	EXPECT_EQ(buf[0], 0x20);
	EXPECT_EQ(buf[1], 0xAC);
	EXPECT_EQ(buf[2], 0x00);
	EXPECT_EQ(buf[3], 0x55); // untouched
	// Code points the encoder cannot hold are dropped.
	lang::UTFConverter ascii(lang::UTFConverter::ENCODING_ASCII);
	char text[8] = {};
	EXPECT_EQ(s.getBytes(text, 8, ascii), 2);
	EXPECT_STREQ(text, "ab");
}

TEST(StringTest, BuildsFromUTF16)
{
	struct Case
	{
		std::vector<short> units; // zero-terminated
		const char* expected;
	};
	// The casts are needed because 0xD83D does not fit a signed short and braces refuse a
	// narrowing constant.
	const Case cases[] = {
		{{'h', 'i', 0}, "hi"},
		{{0xE9, 0}, "\xC3\xA9"},
		{{short(0xD83D), short(0xDE00), 0}, "\xF0\x9F\x98\x80"},
		{{'a', short(0xD83D), 0}, "a"}, // a high surrogate as the last unit is dropped
		{{0}, ""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(String::fromUTF16(c.units.data()), c.expected);
}

TEST(StringTest, DecodesOtherEncodings)
{
	const unsigned char latin[] = {'c', 'a', 'f', 0xE9};
	const String a(latin, 4, lang::UTFConverter(lang::UTFConverter::ENCODING_ASCII));
	EXPECT_EQ(a, "caf\xC3\xA9");
	// The byte 0xE9 is read as code point 0xE9 and takes two bytes in UTF-8, so four input bytes
	// become five.
	EXPECT_EQ(a.length(), 5);

	const unsigned char be[] = {0x00, 'o', 0x20, 0xAC, 0x00}; // odd trailing byte is skipped
	EXPECT_EQ(String(be, 5, lang::UTFConverter(lang::UTFConverter::ENCODING_UTF16_BE)), "o\xE2\x82\xAC");

	// A lead byte without its continuation decodes to nothing, which leaves an empty string in the
	// inline buffer.
	const unsigned char bad[] = {0xC3};
	const String empty(bad, 1, lang::UTFConverter(lang::UTFConverter::ENCODING_UTF8));
	EXPECT_EQ(empty.length(), 0);
	EXPECT_EQ(empty.capacity(), 15);
}

TEST(StringTest, HashesBytesAsSigned)
{
	struct Case
	{
		const char* text;
		int hash;
	};
	// Each step is hash * 31 + byte: "Aa" gives 65 * 31 + 97 and "BB" gives 66 * 31 + 66, both
	// 2112. The byte 0xE9 counts as 233 - 256 = -23.
	const Case cases[] = {
		{"", 0},
		{"a", 97},
		{"Aa", 2112},
		{"BB", 2112},
		{"\xE9", -23},
		{"hello", 99162322},
	};
	for (const Case& c : cases)
		EXPECT_EQ(String(c.text).hashCode(), c.hash) << c.text;
}

} // namespace
