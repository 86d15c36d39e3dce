/*
 * Checks the in-memory streams, the filter that wraps another stream, and the skip that
 * InputStream supplies to its subclasses. Position is observed through available(), so a refused
 * seek shows as an unchanged count. The inherited skip is measured with a stub stream that logs
 * the size of each read it receives.
 */
#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <io/FilterInputStream.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using io::InputStream;

namespace
{

const unsigned char TEN[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

/** A stream that records the read sizes asked of it (for the inherited skip). */
class RecordingStream : public InputStream
{
public:
	explicit RecordingStream(int size) : m_left(size) {}

	int read(void* buffer, int count) override
	{
		// Logged before clamping, so the list shows what the caller asked for, not what it got.
		m_reads.push_back(count);
		const int n = count < m_left ? count : m_left;
		m_left -= n;
		return n;
	}
	// With seeking refused, a skip can advance this stream only by reading.
	bool seek(int, SeekMode) override { return false; }
	int available() const override { return m_left; }
	lang::String toString() const override { return "RecordingStream"; }

	std::vector<int> m_reads;

private:
	int m_left;
};

} // namespace

TEST(ByteArrayInputStream, ReadsWhatRemainsInOneCall)
{
	io::ByteArrayInputStream in(TEN, 10);
	unsigned char buf[100] = {};
	EXPECT_EQ(in.read(buf, 4), 4);
	EXPECT_EQ(in.available(), 6);
	EXPECT_EQ(in.read(buf, 100), 6);
	// The second read starts with the fifth byte, because the first one consumed four.
	EXPECT_EQ(buf[0], 5);
	EXPECT_EQ(buf[5], 10);
	EXPECT_EQ(in.read(buf, 1), 0);
	EXPECT_EQ(in.available(), 0);
	EXPECT_EQ(in.read(buf, -3), 0);
}

TEST(ByteArrayInputStream, NullDataGivesZeroBytesToFill)
{
	io::ByteArrayInputStream in(nullptr, 5);
	EXPECT_EQ(in.available(), 5);
	unsigned char buf[5] = {9, 9, 9, 9, 9};
	ASSERT_EQ(in.read(buf, 5), 5);
	for (unsigned char b : buf)
		EXPECT_EQ(b, 0);

	in.data()[2] = 42;
	// The read above left the position at the end, so the changed byte is reachable only after
	// rewinding.
	in.seek(0, InputStream::SEEKMODE_BEGIN);
	in.read(buf, 5);
	EXPECT_EQ(buf[2], 42);
}

TEST(ByteArrayInputStream, ResetWithNullKeepsHeadAndZeroesTheRest)
{
	io::ByteArrayInputStream in(TEN, 10);
	in.reset(nullptr, 4);
	EXPECT_EQ(in.available(), 4);
	// Growing back to 8 must not bring back the old bytes 5 to 8: what was cut off by the reset to
	// 4 returns as zeroes.
	in.reset(nullptr, 8);
	unsigned char buf[8];
	ASSERT_EQ(in.read(buf, 8), 8);
	const unsigned char expected[8] = {1, 2, 3, 4, 0, 0, 0, 0};
	EXPECT_EQ(std::vector<unsigned char>(buf, buf + 8), std::vector<unsigned char>(expected, expected + 8));

	in.reset(nullptr, 0);
	EXPECT_EQ(in.available(), 0);
}

TEST(ByteArrayInputStream, SeekStaysInsideTheData)
{
	struct Case
	{
		int start;
		int offset;
		// Kept as an int so that a value outside the enum, such as 7, can be listed too.
		int mode;
		bool result;
		int available;
	};
	const Case cases[] = {
		{0, 0, InputStream::SEEKMODE_END, true, 0},
		{0, -4, InputStream::SEEKMODE_END, true, 4},
		{0, 10, InputStream::SEEKMODE_BEGIN, true, 0},
		{4, 2, InputStream::SEEKMODE_CURRENT, true, 4},
		{4, -4, InputStream::SEEKMODE_CURRENT, true, 10},
		// refused: the position and "available" stay as they were
		{4, 3, 7, false, 6},
		{4, 11, InputStream::SEEKMODE_BEGIN, false, 6},
		{4, -1, InputStream::SEEKMODE_BEGIN, false, 6},
		{4, 1, InputStream::SEEKMODE_END, false, 6},
		{4, -5, InputStream::SEEKMODE_CURRENT, false, 6},
		{4, 2147483647, InputStream::SEEKMODE_CURRENT, false, 6},
	};
	for (const Case& c : cases)
	{
		io::ByteArrayInputStream in(TEN, 10);
		// Skipping 4 of 10 bytes leaves 6, the count a refused seek must preserve. The largest int
		// added to position 4 would overflow, so that offset has to be refused without wrapping to
		// a negative position.
		in.skip(c.start);
		EXPECT_EQ(in.seek(c.offset, static_cast<InputStream::SeekMode>(c.mode)), c.result) << c.offset << " mode " << c.mode;
		EXPECT_EQ(in.available(), c.available) << c.offset << " mode " << c.mode;
	}
}

TEST(ByteArrayInputStream, SkipStopsAtTheEnd)
{
	io::ByteArrayInputStream in(TEN, 10);
	in.skip(2);
	EXPECT_EQ(in.skip(20), 8);
	EXPECT_EQ(in.skip(1), 0);
	EXPECT_EQ(in.skip(-1), 0);
}

TEST(InputStream, InheritedSkipReadsInChunksOf256)
{
	RecordingStream in(300);
	EXPECT_EQ(in.skip(600), 300);
	// The reads return 256, 44 and 0 bytes. A short read does not end the skip; a read of nothing
	// does, and the third request is 256 because 300 bytes are still wanted.
	EXPECT_EQ(in.m_reads, (std::vector<int>{256, 256, 256}));

	RecordingStream exact(300);
	EXPECT_EQ(exact.skip(300), 300);
	// Once the wanted count is reached no further read is made to probe for the end.
	EXPECT_EQ(exact.m_reads, (std::vector<int>{256, 44}));

	RecordingStream none(10);
	EXPECT_EQ(none.skip(0), 0);
	EXPECT_EQ(none.skip(-1), 0);
	EXPECT_TRUE(none.m_reads.empty());
}

TEST(ByteArrayOutputStream, AppendsWritesInOrder)
{
	io::ByteArrayOutputStream out(0);
	std::string a(10, 'a'), b(30, 'b');
	out.write(a.data(), 10);
	out.write(b.data(), 30);
	out.write("zzz", 0);
	out.write("zzz", -2);
	ASSERT_EQ(out.size(), 40);
	// The length is passed explicitly, since the stream's bytes need not end in a zero.
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), 40), a + b);
	EXPECT_EQ(out.toByteArray().size(), 40);
}

TEST(ByteArrayOutputStream, ReservesAtLeast32BytesWhenAskedForCapacity)
{
	struct Case
	{
		int asked;
		int capacity;
	};
	const Case cases[] = {{0, 0}, {1, 32}, {31, 32}, {100, 100}};
	for (const Case& c : cases)
	{
		io::ByteArrayOutputStream out(c.asked);
		// Capacity is visible only through the array; the stream's own size() stays 0 however much
		// was reserved.
		EXPECT_EQ(out.toByteArray().capacity(), c.capacity) << c.asked;
		EXPECT_EQ(out.size(), 0);
	}
}

TEST(Streams, NameThemselves)
{
	io::ByteArrayInputStream in(TEN, 10);
	io::ByteArrayOutputStream out;
	io::FilterInputStream filter(&in);
	EXPECT_STREQ(in.toString().c_str(), "ByteArrayInputStream");
	EXPECT_STREQ(out.toString().c_str(), "ByteArrayOutputStream");
	EXPECT_STREQ(filter.toString().c_str(), "ByteArrayInputStream");
}

TEST(FilterInputStream, ForwardsToTheWrappedStream)
{
	io::ByteArrayInputStream in(TEN, 10);
	io::FilterInputStream filter(&in);
	unsigned char b = 0;
	EXPECT_EQ(filter.read(&b, 1), 1);
	EXPECT_EQ(b, 1);
	EXPECT_EQ(filter.skip(2), 2);
	EXPECT_EQ(filter.available(), 7);
	EXPECT_TRUE(filter.seek(-1, InputStream::SEEKMODE_END));
	// The filter keeps no position of its own: moving it moves the wrapped stream.
	EXPECT_EQ(in.available(), 1);
	EXPECT_FALSE(filter.seek(3, static_cast<InputStream::SeekMode>(7)));
}
