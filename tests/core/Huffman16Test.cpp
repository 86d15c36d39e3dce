/*
 * Checks the decoder of 16-bit Huffman streams against spelled-out bytes and against streams made
 * by the test encoder. A stream is a code table, a bit count in four bytes and the packed bits;
 * withBits joins these parts, so that a test can get one of them wrong on purpose. Most valid
 * streams pass through decode or decodeExact, which turn the decoder's count and buffer into a
 * vector to compare. The tests of malformed streams call the decoder directly, since what they
 * look for is an exception.
 */
#include <lang/Huffman16.h>
#include <io/DataCorruptedException.h>
#include <support/Huffman16Encoder.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using lang::Huffman16;
using testsupport::huffman16Encode;
using testsupport::huffman16Table;
using testsupport::Huffman16Lengths;

namespace
{

typedef std::vector<uint8_t> Bytes;
typedef std::vector<uint16_t> Values;

// Takes the decoder from the caller, so that one decoder can be run over several streams in turn.
// The buffer has one element more than the decoder is told of, and that element must keep its
// marker value.
Values decode(Huffman16& decoder, const Bytes& stream, int capacity)
{
	Values out(static_cast<size_t>(capacity) + 1, 0xBEEF);
	const int n = decoder.decompress(stream.data(), static_cast<int>(stream.size()), out.data(), capacity);
	EXPECT_EQ(0xBEEF, out[capacity]) << "wrote past the capacity";
	out.resize(static_cast<size_t>(n));
	return out;
}

// Copies a stream into a block of exactly its size, so that the address
// sanitizer catches any read past the end.
Values decodeExact(const Bytes& stream, int capacity)
{
	std::unique_ptr<uint8_t[]> exact(new uint8_t[stream.size()]);
	std::copy(stream.begin(), stream.end(), exact.get());
	Huffman16 decoder;
	// No spare element here, unlike in decode: the sanitizer catches a write past the capacity as
	// well.
	std::unique_ptr<uint16_t[]> out(new uint16_t[static_cast<size_t>(capacity)]);
	const int n = decoder.decompress(exact.get(), static_cast<int>(stream.size()), out.get(), capacity);
	return Values(out.get(), out.get() + n);
}

// Appends the bit count, low byte first, and the bits to a table. The count is not compared with
// the bytes given, so a test can promise more bits than it delivers.
Bytes withBits(Bytes table, int32_t bitCount, const Bytes& bits)
{
	// The cast to unsigned keeps the shift well defined for a negative count: -1 becomes four
	// bytes of 0xFF.
	for (int i = 0; i < 4; ++i)
		table.push_back(static_cast<uint8_t>(static_cast<uint32_t>(bitCount) >> (8 * i)));
	table.insert(table.end(), bits.begin(), bits.end());
	return table;
}

} // namespace

TEST(Huffman16, DecodesTheReferenceStreams)
{
	struct Case { const char* name; Bytes stream; int tableBytes; Values expected; };
	// In the first case two lengths follow: length 1 with one symbol, length 2 with two, each
	// count in two bytes, low byte first. Then come the symbols 7, 3 and 9, which makes 1 + 2 * 3
	// + 3 * 2 = 13 table bytes, and the bit count 6. Bits are taken from the lowest up, so 0x1A
	// reads 0, 10, 11, 0: the values 7, 3, 9, 7. Seven bits of 0x5A leave a last 1 that begins a
	// code without ending it.
	const Case cases[] = {
		{"three symbols", {0x02, 0x01, 0x01, 0x00, 0x02, 0x02, 0x00, 0x07, 0x00, 0x03, 0x00, 0x09, 0x00,
			0x06, 0x00, 0x00, 0x00, 0x1A}, 13, {7, 3, 9, 7}},
		{"length-2 symbols listed in other order", {0x02, 0x01, 0x01, 0x00, 0x02, 0x02, 0x00, 0x07, 0x00,
			0x09, 0x00, 0x03, 0x00, 0x06, 0x00, 0x00, 0x00, 0x1A}, 13, {7, 3, 9, 7}},
		{"bits after the last code are dropped", {0x02, 0x01, 0x01, 0x00, 0x02, 0x02, 0x00, 0x07, 0x00,
			0x03, 0x00, 0x09, 0x00, 0x07, 0x00, 0x00, 0x00, 0x5A}, 13, {7, 3, 9, 7}},
		{"lone symbol of length 0", {0x01, 0x00, 0x01, 0x00, 0x2A, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00}, 6,
			{42, 42, 42}},
		{"bit count 0", {0x01, 0x00, 0x01, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00}, 6, {}},
		{"negative bit count", {0x01, 0x00, 0x01, 0x00, 0x2A, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 6, {}},
		{"empty table", {0x00, 0x00, 0x00, 0x00, 0x00}, 1, {}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Huffman16 decoder;
		// readTree returns how many bytes the table took, which is where the bit count starts.
		EXPECT_EQ(c.tableBytes, decoder.readTree(c.stream.data(), static_cast<int>(c.stream.size())));
		EXPECT_EQ(c.expected, decodeExact(c.stream, 8));
	}
}

TEST(Huffman16, NoStreamDecodesMoreValuesPerByteThanTheBound)
{
	// The densest stream: a lone symbol, one value per bit. Readers size their value
	// buffers by this bound before decoding.
	const Bytes stream = withBits({0x01, 0x00, 0x01, 0x00, 0x2A, 0x00}, 8 * 16, Bytes(16, 0x00));
	// 128 bits give 128 values, well under the capacity of 1000, so it is the stream that ends the
	// decoding and not the room.
	const Values values = decodeExact(stream, 1000);
	EXPECT_EQ(Huffman16::MOST_VALUES_PER_BYTE * 16, static_cast<int>(values.size()));
	EXPECT_LE(static_cast<long long>(values.size()), static_cast<long long>(stream.size()) * Huffman16::MOST_VALUES_PER_BYTE);
}

TEST(Huffman16, AssignsCanonicalCodesInSymbolOrder)
{
	const Bytes stream = {0x02, 0x01, 0x01, 0x00, 0x02, 0x02, 0x00, 0x07, 0x00, 0x09, 0x00, 0x03, 0x00};
	Huffman16 decoder;
	decoder.readTree(stream.data(), static_cast<int>(stream.size()));
	lang::Array<Huffman16::HuffmanNode16*> leaves;
	lang::Array<Huffman16::HuffmanNode16> nodes(3);
	const int symbols[3] = {9, 7, 3};
	const int levels[3] = {2, 1, 2};
	// The leaves go in out of order, so assignCodes has to sort the array itself: by length first,
	// then by symbol. The array holds pointers into nodes, which must therefore outlive it.
	for (int i = 0; i < 3; ++i)
	{
		nodes[i].symbol = symbols[i];
		nodes[i].level = levels[i];
		leaves.add(&nodes[i]);
	}
	decoder.assignCodes(leaves);
	// 7 = 0, 3 = 10, 9 = 11, each stored with its bits reversed.
	const int expectedSymbols[3] = {7, 3, 9};
	// Reversed, 10 becomes 01, stored as 1, while 11 stays 3.
	const int expectedCodes[3] = {0, 1, 3};
	for (int i = 0; i < 3; ++i)
	{
		EXPECT_EQ(expectedSymbols[i], leaves[i]->symbol);
		EXPECT_EQ(expectedCodes[i], leaves[i]->code);
	}
}

TEST(Huffman16, RoundTripsThroughTheCanonicalEncoder)
{
	// A fixed seed, so that a failure comes back on the next run.
	std::mt19937 random(12345);
	Values skewed;
	std::geometric_distribution<int> geometric(0.08);
	for (int i = 0; i < 20000; ++i)
		skewed.push_back(static_cast<uint16_t>(geometric(random) * 37));
	Values uniform;
	for (int i = 0; i < 5000; ++i)
		uniform.push_back(static_cast<uint16_t>(random()));
	Values everySymbol;
	for (int i = 0; i < 65536; ++i)
		everySymbol.push_back(static_cast<uint16_t>(i));
	// One value more often, so the lengths differ: a length holds at most 65535 symbols.
	everySymbol.insert(everySymbol.end(), 3, 1234);

	struct Case { const char* name; Values values; };
	const Case cases[] = {
		{"skewed", skewed},
		{"uniform", uniform},
		{"every 16-bit value once", everySymbol},
		{"one symbol", Values(100, 65535)},
		{"two symbols", {0, 65535, 65535, 0, 0}},
	};
	// Kept across all the cases, so that anything left over from an earlier table would show up as
	// wrong values in a later one.
	Huffman16 reused;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const Bytes stream = huffman16Encode(c.values);
		// The capacity is exactly the number of values: a full buffer must not count as an
		// overflow.
		EXPECT_EQ(c.values, decodeExact(stream, static_cast<int>(c.values.size())));
		EXPECT_EQ(c.values, decode(reused, stream, static_cast<int>(c.values.size())));
	}
}

TEST(Huffman16, DecodesCodesOfThirtyTwoBits)
{
	// Lengths 1 to 32 and a second symbol of length 32 fill the code space exactly.
	Huffman16Lengths lengths;
	Values values;
	for (int length = 1; length <= 32; ++length)
	{
		lengths[static_cast<uint16_t>(length * 10)] = length;
		values.push_back(static_cast<uint16_t>(length * 10));
	}
	// The halves, quarters and so on down to length 32 add up to 1 - 2^-32; this second code of
	// length 32 adds the missing 2^-32.
	lengths[7] = 32;
	values.push_back(7);
	// The longest code followed by the shortest: the decoder must stand at the right bit after 32
	// of them.
	values.push_back(320);
	values.push_back(10);
	const Bytes stream = huffman16Encode(lengths, values);
	EXPECT_EQ(values, decodeExact(stream, static_cast<int>(values.size())));
}

TEST(Huffman16, RejectsMalformedStreams)
{
	const Bytes good = huffman16Encode(Values{1, 2, 3, 3, 3, 4, 1, 1});
	const Bytes goodTable = huffman16Table(testsupport::huffman16Lengths(Values{1, 2, 3, 3, 3, 4, 1, 1}));

	// Each code of length n takes 2^-n of the code space, and the sum must be 1. These tables give
	// 3/2, 3/4, 2 and 2; the last one has a length beyond 32.
	Huffman16Lengths overFull = {{1, 1}, {2, 1}, {3, 1}};
	Huffman16Lengths incomplete = {{1, 1}, {2, 2}};
	Huffman16Lengths twoOfLengthZero = {{1, 0}, {2, 0}};
	Huffman16Lengths lengthZeroWithOthers = {{1, 0}, {2, 1}, {3, 1}};
	Huffman16Lengths tooLong = {{1, 1}, {2, 33}};

	// The two codes of length 1 would fill the code space, and the bit count is 0, so the repeated
	// length is the only fault.
	Bytes duplicateLength = {0x02, 0x01, 0x01, 0x00, 0x01, 0x01, 0x00, 0x05, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00};
	// The counts 0xFFFF and 4 add up to 65539, though each fits its two bytes.
	Bytes tooManySymbols = {0x02, 0x10, 0xFF, 0xFF, 0x11, 0x04, 0x00};
	// A lone symbol of length 0 has no branch for a 1 bit.
	Bytes loneSymbolOneBit = withBits({0x01, 0x00, 0x01, 0x00, 0x2A, 0x00}, 2, {0x02});
	Bytes emptyTableWithBits = withBits({0x00}, 1, {0x00});
	// The largest int: adding 7 to it to round up to whole bytes would overflow.
	Bytes hugeBitCount = withBits(goodTable, 0x7FFFFFFF, {0xFF, 0xFF});

	struct Case { const char* name; Bytes stream; int capacity; };
	// The cuts fall inside each part in turn: a symbol count, the last symbol, the bit count after
	// two of its four bytes, and the bits.
	const Case cases[] = {
		{"no bytes", {}, 8},
		{"table cut short", Bytes(good.begin(), good.begin() + 3), 8},
		{"symbols cut short", Bytes(good.begin(), good.begin() + static_cast<long>(goodTable.size()) - 1), 8},
		{"bit count cut short", Bytes(good.begin(), good.begin() + static_cast<long>(goodTable.size()) + 2), 8},
		{"bits cut short", Bytes(good.begin(), good.end() - 1), 8},
		{"bit count far past the data", hugeBitCount, 8},
		{"over-full code", withBits(huffman16Table(overFull), 1, {0}), 8},
		{"incomplete code", withBits(huffman16Table(incomplete), 1, {0}), 8},
		{"two symbols of length 0", withBits(huffman16Table(twoOfLengthZero), 1, {0}), 8},
		{"length 0 beside longer codes", withBits(huffman16Table(lengthZeroWithOthers), 1, {0}), 8},
		{"length over 32", withBits(huffman16Table(tooLong), 1, {0}), 8},
		{"length listed twice", duplicateLength, 8},
		{"more than 65536 symbols", tooManySymbols, 8},
		{"missing branch after a lone symbol", loneSymbolOneBit, 8},
		{"bits with an empty table", emptyTableWithBits, 8},
		{"more values than room", good, 7},
		{"no room at all", good, 0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Exactly the stream's bytes, so that a read one past them is caught.
		std::unique_ptr<uint8_t[]> exact(new uint8_t[c.stream.size()]);
		std::copy(c.stream.begin(), c.stream.end(), exact.get());
		std::vector<uint16_t> out(static_cast<size_t>(c.capacity) + 1, 0xBEEF);
		Huffman16 decoder;
		EXPECT_THROW(decoder.decompress(exact.get(), static_cast<int>(c.stream.size()), out.data(), c.capacity),
			io::DataCorruptedException);
		// A decode that fails may have written values already, but none past the capacity.
		EXPECT_EQ(0xBEEF, out[static_cast<size_t>(c.capacity)]);
	}
	// The good stream itself decodes.
	EXPECT_EQ(8u, decodeExact(good, 8).size());
}

TEST(Huffman16, MessagesNameTheFault)
{
	struct Case { Bytes stream; int capacity; const char* message; };
	// Length 40 also leaves the code incomplete, so its message shows that the range of a length
	// is checked before the code space.
	const Case cases[] = {
		{{0x03, 0x01}, 4, "Huffman16 stream truncated"},
		{withBits(huffman16Table({{1, 1}, {2, 2}}), 1, {0}), 4, "Huffman16 code table is not a complete prefix code"},
		{withBits(huffman16Table({{1, 1}, {2, 40}}), 1, {0}), 4, "Huffman16 code length 40 is over 32"},
		{withBits({0x00}, 1, {0x01}), 4, "Huffman16 bits select a missing branch"},
		{huffman16Encode(Values{5, 6, 5, 5}), 3, "Huffman16 stream decodes to more than 3 values"},
	};
	for (const Case& c : cases)
	{
		Huffman16 decoder;
		std::vector<uint16_t> out(static_cast<size_t>(c.capacity));
		try
		{
			decoder.decompress(c.stream.data(), static_cast<int>(c.stream.size()), out.data(), c.capacity);
			// Reached only when the decoder accepts the stream; the message tells which case it
			// was.
			ADD_FAILURE() << "no exception for " << c.message;
		}
		catch (const io::DataCorruptedException& e)
		{
			EXPECT_STREQ(c.message, e.getMessage().format().c_str());
		}
	}
}
