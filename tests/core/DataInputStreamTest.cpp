/*
 * Checks the reader that decodes typed values from a byte stream: big-endian numbers, booleans,
 * counted characters and length-prefixed text. Each case builds a fresh byte-array stream with a
 * reader on top, then compares the decoded value and the bytes left over. Failures are compared by
 * message, which names the wrapped stream, not the reader.
 */
#include <io/ByteArrayInputStream.h>
#include <io/DataInputStream.h>
#include <io/IOException.h>

#include "IoTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

typedef std::vector<unsigned char> Bytes;

/** A byte-array stream and the data reader over it. */
struct Reader
{
	explicit Reader(const Bytes& bytes) : in(bytes.data(), static_cast<int>(bytes.size())), data(&in) {}
	// Must stay declared before data: members are built in declaration order, and data receives
	// the address of this stream.
	io::ByteArrayInputStream in;
	io::DataInputStream data;
};

} // namespace

TEST(DataInputStream, ReadsIntegersBigEndian)
{
	struct Case
	{
		Bytes bytes;
		// Wide enough to hold each result unchanged, so 255 from readByte and -1 from readChar for
		// the same byte 0xFF stay distinct.
		long long expected;
		char kind; // s short, i int, b byte, c char
	};
	const Case cases[] = {
		{{0x00, 0x01}, 1, 's'},
		{{0xFF, 0xFE}, -2, 's'},
		{{0x80, 0x00}, -32768, 's'},
		{{0x12, 0x34}, 0x1234, 's'},
		{{0x00, 0x00, 0x01, 0x00}, 256, 'i'},
		{{0xFF, 0xFF, 0xFF, 0xFF}, -1, 'i'},
		{{0x80, 0x00, 0x00, 0x00}, -2147483647LL - 1, 'i'},
		{{0x01, 0x02, 0x03, 0x04}, 0x01020304, 'i'},
		{{0xFF}, 255, 'b'},
		{{0xFF}, -1, 'c'},
		{{0x7F}, 127, 'c'},
	};
	for (const Case& c : cases)
	{
		Reader r(c.bytes);
		long long got = 0;
		switch (c.kind)
		{
		case 's': got = r.data.readShort(); break;
		case 'i': got = r.data.readInt(); break;
		case 'b': got = r.data.readByte(); break;
		case 'c': got = r.data.readChar(); break;
		}
		EXPECT_EQ(got, c.expected) << c.kind << " " << c.expected;
		// Nothing left over means the read took exactly the width of its type.
		EXPECT_EQ(r.data.available(), 0);
	}
}

TEST(DataInputStream, ReadsBooleansFloatsAndDoubles)
{
	// Two booleans, two 4-byte floats and two 8-byte doubles, 26 bytes in all. A nonzero byte such
	// as 0xFF counts as true. The values can be compared exactly because the bytes fix each bit.
	Reader r({0xFF, 0x00, 0x3F, 0x80, 0x00, 0x00, 0xC0, 0x49, 0x0F, 0xDB,
		0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
		0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18});
	EXPECT_TRUE(r.data.readBoolean());
	EXPECT_FALSE(r.data.readBoolean());
	EXPECT_EQ(r.data.readFloat(), 1.0f);
	EXPECT_EQ(r.data.readFloat(), -3.14159274f);
	EXPECT_EQ(r.data.readDouble(), 1.0);
	EXPECT_EQ(r.data.readDouble(), 3.141592653589793);
}

TEST(DataInputStream, ShortDataThrowsAndConsumesWhatWasThere)
{
	Reader r({1, 2, 3});
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { r.data.readInt(); }),
		"Unexpected end of file in ByteArrayInputStream.");
	// The three bytes are gone although no int came out, so a caller cannot retry with a narrower
	// read.
	EXPECT_EQ(r.data.available(), 0);

	const struct
	{
		const char* what;
		// Lambdas without captures convert to plain function pointers, which keeps the table
		// simple.
		void (*read)(io::DataInputStream&);
	} reads[] = {
		{"readBoolean", [](io::DataInputStream& d) { d.readBoolean(); }},
		{"readByte", [](io::DataInputStream& d) { d.readByte(); }},
		{"readShort", [](io::DataInputStream& d) { d.readShort(); }},
		{"readInt", [](io::DataInputStream& d) { d.readInt(); }},
		{"readFloat", [](io::DataInputStream& d) { d.readFloat(); }},
		{"readDouble", [](io::DataInputStream& d) { d.readDouble(); }},
		{"readChars", [](io::DataInputStream& d) { d.readChars(2); }},
		{"readUTF", [](io::DataInputStream& d) { d.readUTF(); }},
	};
	for (const auto& c : reads)
	{
		Reader none({});
		EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { c.read(none.data); }),
			"Unexpected end of file in ByteArrayInputStream.")
			<< c.what;
	}
}

TEST(DataInputStream, ReadUTFDecodesLengthPrefixedText)
{
	Reader r({0x00, 0x03, 'a', 'b', 'c', 0x00, 0x00, 0x00, 0x02, 0xC3, 0xA9, 'z'});
	EXPECT_STREQ(r.data.readUTF().c_str(), "abc");
	// The 2-byte length counts bytes, not characters: the first text takes 2 + 3 of the 12 bytes
	// and leaves 7. The accented letter further on has length 2.
	EXPECT_EQ(r.data.available(), 7);
	EXPECT_EQ(r.data.readUTF().length(), 0);
	EXPECT_EQ(r.data.available(), 5);
	EXPECT_STREQ(r.data.readUTF().c_str(), "\xC3\xA9");
	EXPECT_EQ(r.data.readByte(), 'z');
}

TEST(DataInputStream, ReadUTFRefusesNegativeLengthsAndSmallBuffers)
{
	// The length is read as a signed short, so 0x8000 is -32768 and 0xFFFF below is -1.
	Reader neg({0x80, 0x00, 'x'});
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { neg.data.readUTF(); }),
		"Invalid UTF-8 data in ByteArrayInputStream.");
	Reader negBuf({0xFF, 0xFF, 'x'});
	char buf[8];
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { negBuf.data.readUTF(buf, 8); }),
		"Invalid UTF-8 data in ByteArrayInputStream.");

	Reader four({0x00, 0x04, 'a', 'b', 'c', 'd'});
	// Four bytes of text need a fifth for the terminating zero, so a buffer of 4 is refused.
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { four.data.readUTF(buf, 4); }),
		"Too small buffer (4) for UTF-8 data in ByteArrayInputStream.");
	// The size check comes after the prefix is read but before the text is, which leaves the text
	// in the stream.
	EXPECT_EQ(four.data.available(), 4);

	Reader three({0x00, 0x03, 'a', 'b', 'c'});
	// Filled with a nonzero byte so that the string can end after "abc" only if readUTF writes the
	// terminator.
	std::memset(buf, 'X', sizeof(buf));
	three.data.readUTF(buf, 4);
	EXPECT_STREQ(buf, "abc");

	Reader cut({0x00, 0x05, 'a', 'b'});
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { cut.data.readUTF(); }),
		"Unexpected end of file in ByteArrayInputStream.");
}

TEST(DataInputStream, ReadCharsTakesBytesInChunks)
{
	Bytes bytes(300);
	for (int i = 0; i < 300; ++i)
		bytes[i] = static_cast<unsigned char>('a' + i % 26);
	Reader r(bytes);
	const lang::String s = r.data.readChars(300);
	ASSERT_EQ(s.length(), 300);
	EXPECT_EQ(std::string(s.c_str(), 300), std::string(bytes.begin(), bytes.end()));
	EXPECT_EQ(r.data.readChars(0).length(), 0);

	// A zero byte cuts off the rest of its chunk, which is consumed all the same.
	Reader zero({'a', 'b', 0, 'c', 'd'});
	EXPECT_STREQ(zero.data.readChars(4).c_str(), "ab");
	// Four bytes were consumed for a two-character result; just 'd' remains.
	EXPECT_EQ(zero.data.available(), 1);
}

TEST(DataInputStream, NamesTheWrappedStream)
{
	Reader r({});
	EXPECT_STREQ(r.data.toString().c_str(), "ByteArrayInputStream");
}
