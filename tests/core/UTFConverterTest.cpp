/*
 * Checks the conversion of single characters between code points and bytes in the ASCII, UTF-8,
 * UTF-16 and UTF-32 encodings, and the digit helpers of Character. decode() and encode() each
 * handle one character between a begin and an end pointer, return success and report a byte count.
 * Failure is part of the contract, since the count then tells what went wrong or is 0. The tables
 * pair ordinary characters with cut-off input, too little room and values out of range.
 */
#include <lang/Character.h>
#include <lang/UTFConverter.h>

#include <gtest/gtest.h>

#include <vector>

using lang::UTFConverter;

namespace
{

typedef std::vector<unsigned char> Bytes;

TEST(UTFConverterTest, DecodesOneCharacterWithStatus)
{
	struct Case
	{
		UTFConverter::EncodingType type;
		Bytes input;
		bool ok;
		int bytes; // byte count on success, status on failure
		int codePoint;
	};
	// On failure the count is 0 for input that is empty or shorter than one unit, 1 for a bad or
	// cut-off UTF-8 sequence and 2 for a high surrogate without its partner. On success E2 82 AC
	// gives 0x2000 + 0x80 + 0x2C = 0x20AC.
	const Case cases[] = {
		{UTFConverter::ENCODING_UTF8, {}, false, 0, 0},
		{UTFConverter::ENCODING_UTF8, {'A'}, true, 1, 'A'},
		{UTFConverter::ENCODING_UTF8, {0xC3}, false, 1, 0},
		{UTFConverter::ENCODING_UTF8, {0x80}, false, 1, 0},
		{UTFConverter::ENCODING_UTF8, {0xF8, 0x80, 0x80, 0x80, 0x80}, false, 1, 0},
		{UTFConverter::ENCODING_UTF8, {0xC3, 0xA9}, true, 2, 0xE9},
		{UTFConverter::ENCODING_UTF8, {0xE2, 0x82, 0xAC}, true, 3, 0x20AC},
		{UTFConverter::ENCODING_UTF8, {0xF0, 0x9F, 0x98, 0x80}, true, 4, 0x1F600},
		{UTFConverter::ENCODING_UTF8, {0xC0, 0x80}, true, 2, 0}, // over-long forms pass
		{UTFConverter::ENCODING_ASCII, {200}, true, 1, 200},
		{UTFConverter::ENCODING_ASCII, {}, false, 0, 0},
		{UTFConverter::ENCODING_UTF16_LE, {0x3D, 0xD8}, false, 2, 0},
		{UTFConverter::ENCODING_UTF16_LE, {0x3D, 0xD8, 0x00, 0xDE}, true, 4, 0x1F600},
		{UTFConverter::ENCODING_UTF16_LE, {0x41}, false, 0, 0},
		{UTFConverter::ENCODING_UTF16_BE, {0x20, 0xAC}, true, 2, 0x20AC},
		{UTFConverter::ENCODING_UTF16, {0xAC, 0x20}, true, 2, 0x20AC},
		{UTFConverter::ENCODING_UTF32_BE, {0x00, 0x01, 0xF6, 0x00}, true, 4, 0x1F600},
		{UTFConverter::ENCODING_UTF32_LE, {0x00, 0xF6, 0x01, 0x00}, true, 4, 0x1F600},
		{UTFConverter::ENCODING_UTF32, {0x00, 0xF6, 0x01}, false, 0, 0},
	};
	for (const Case& c : cases)
	{
		UTFConverter conv(c.type);
		// No case expects -1, so a count left unwritten is noticed.
		int bytes = -1;
		int cp = 0;
		const unsigned char* begin = c.input.data();
		const bool ok = conv.decode(begin, begin + c.input.size(), &bytes, &cp);
		SCOPED_TRACE(testing::Message() << "encoding " << c.type << ", " << c.input.size() << " bytes");
		EXPECT_EQ(ok, c.ok);
		EXPECT_EQ(bytes, c.bytes);
		// The code point in a failing row is only a placeholder, so it is not compared.
		if (c.ok)
		{
			EXPECT_EQ(cp, c.codePoint);
		}
	}
}

TEST(UTFConverterTest, EncodesOneCodePoint)
{
	struct Case
	{
		UTFConverter::EncodingType type;
		int codePoint;
		int room;
		Bytes expected; // empty: must fail
	};
	// ASCII refuses to encode 200 although it decodes that byte. 0x200000 needs more than the 21
	// bits of a four-byte UTF-8 form, and 0x110000 lies just past what a surrogate pair can
	// express. 0x10000 is the first value that needs a pair, D800 DC00.
	const Case cases[] = {
		{UTFConverter::ENCODING_UTF8, 'A', 8, {'A'}},
		{UTFConverter::ENCODING_UTF8, 0xE9, 8, {0xC3, 0xA9}},
		{UTFConverter::ENCODING_UTF8, 0x20AC, 8, {0xE2, 0x82, 0xAC}},
		{UTFConverter::ENCODING_UTF8, 0x1F600, 8, {0xF0, 0x9F, 0x98, 0x80}},
		{UTFConverter::ENCODING_UTF8, 0x200000, 8, {}},
		{UTFConverter::ENCODING_UTF8, 0x20AC, 2, {}},
		{UTFConverter::ENCODING_UTF8, 'A', 0, {}},
		{UTFConverter::ENCODING_ASCII, 'z', 1, {'z'}},
		{UTFConverter::ENCODING_ASCII, 200, 8, {}},
		{UTFConverter::ENCODING_UTF16_BE, 0x10000, 8, {0xD8, 0x00, 0xDC, 0x00}},
		{UTFConverter::ENCODING_UTF16_LE, 0x10000, 8, {0x00, 0xD8, 0x00, 0xDC}},
		{UTFConverter::ENCODING_UTF16_LE, 0x10000, 3, {}},
		{UTFConverter::ENCODING_UTF16, 0x20AC, 2, {0xAC, 0x20}},
		{UTFConverter::ENCODING_UTF16_BE, 0x110000, 8, {}},
		{UTFConverter::ENCODING_UTF32_BE, 0x1F600, 4, {0x00, 0x01, 0xF6, 0x00}},
		{UTFConverter::ENCODING_UTF32, 0x1F600, 4, {0x00, 0xF6, 0x01, 0x00}},
		{UTFConverter::ENCODING_UTF32_LE, 0x41, 3, {}},
	};
	for (const Case& c : cases)
	{
		UTFConverter conv(c.type);
		unsigned char out[8] = {};
		int bytes = -1;
		// room sets the end pointer and may not exceed the 8 bytes of out.
		const bool ok = conv.encode(out, out + c.room, &bytes, c.codePoint);
		SCOPED_TRACE(testing::Message() << "encoding " << c.type << ", code point " << c.codePoint);
		EXPECT_EQ(ok, !c.expected.empty());
		// An empty expectation also demands a count of 0 from a failed encode().
		EXPECT_EQ(bytes, static_cast<int>(c.expected.size()));
		if (ok)
		{
			EXPECT_EQ(Bytes(out, out + bytes), c.expected);
		}
	}
}

TEST(UTFConverterTest, MachineOrderMeansLittleEndian)
{
	// encoding() reports the concrete byte order, not the value passed in.
	EXPECT_EQ(UTFConverter(UTFConverter::ENCODING_UTF16).encoding(), UTFConverter::ENCODING_UTF16_LE);
	EXPECT_EQ(UTFConverter(UTFConverter::ENCODING_UTF32).encoding(), UTFConverter::ENCODING_UTF32_LE);
}

TEST(UTFConverterTest, UnknownEncodingConvertsNothing)
{
	// A value that names no encoding. decode() then leaves the count alone, so 42 survives, while
	// encode() sets it to 0.
	UTFConverter conv(static_cast<UTFConverter::EncodingType>(9));
	const unsigned char in[] = {'a'};
	int bytes = 42;
	int cp = 0;
	EXPECT_FALSE(conv.decode(in, in + 1, &bytes, &cp));
	EXPECT_EQ(bytes, 42);
	unsigned char out[4];
	EXPECT_FALSE(conv.encode(out, out + 4, &bytes, 'a'));
	EXPECT_EQ(bytes, 0);
}

TEST(CharacterTest, DigitsAreAsciiOnly)
{
	// '/' and ':' are the direct neighbours of '0' and '9', and 0x660 is a digit in Unicode but
	// not in ASCII.
	const std::pair<int, bool> cases[] = {
		{'0', true}, {'7', true}, {'9', true}, {'/', false}, {':', false},
		{233, false}, {-1, false}, {0x660, false}, {'a', false},
	};
	for (const auto& c : cases)
		EXPECT_EQ(lang::Character::isDigit(c.first), c.second) << c.first;
}

TEST(CharacterTest, HexDigitValues)
{
	// The characters just outside the three accepted ranges, such as '@' before 'A' and '`' before
	// 'a', catch a bound that is off by one.
	const std::pair<int, int> cases[] = {
		{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
		{'g', -1}, {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {' ', -1}, {0xE9, -1}, {-1, -1},
	};
	for (const auto& c : cases)
		EXPECT_EQ(lang::Character::hexDigitValue(c.first), c.second) << c.first;
}

} // namespace
