/*
 * Checks the size arithmetic of gr::VertexFormat, its attribute slots, and its conversions between
 * packed vertex bytes and math::float4. The slot tests work on format objects, while the
 * conversion tests call static functions on raw buffers. Two helpers turn a conversion into a
 * value that a table can hold: store() gives the bytes of one element and toHalf() the bits of one
 * half float. Expected bytes are listed low byte first, so the tables assume a little-endian
 * machine.
 */
#include <gr/VertexFormat.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using gr::VertexFormat;

TEST(VertexFormatTest, VertexSizeSumsAlignedAttributes)
{
	VertexFormat empty;
	EXPECT_EQ(0, empty.vertexSize());

	// The sizes are 12 + 8 + 4 = 24 bytes. Each is already a multiple of 4, so aligning to 4 adds
	// nothing.
	VertexFormat f;
	f.addPosition(VertexFormat::DF_V3_32);
	f.addTextureCoordinate(VertexFormat::DF_V2_32);
	f.addDiffuse(VertexFormat::DF_V4_8);
	EXPECT_EQ(24, f.vertexSize());
	f.setAlignEach(4);
	EXPECT_EQ(24, f.vertexSize());

	// Unaligned, the sizes are 3 + 4 = 7. With an alignment of 4 the 3-byte position is rounded up
	// before it is added, which gives 4 + 4 = 8.
	VertexFormat small;
	small.addPosition(VertexFormat::DF_V3_8);
	small.addDiffuse(VertexFormat::DF_V4_8);
	EXPECT_EQ(7, small.vertexSize());
	small.setAlignEach(4);
	EXPECT_EQ(8, small.vertexSize());
	EXPECT_EQ(4, small.alignEach());
}

TEST(VertexFormatTest, AddTextureCoordinateFillsFourSetsThenStops)
{
	VertexFormat f;
	const VertexFormat::DataFormat formats[4] = {VertexFormat::DF_V2_32, VertexFormat::DF_V2_16, VertexFormat::DF_V3_32,
		VertexFormat::DF_V4_8};
	for (VertexFormat::DataFormat df : formats)
		f.addTextureCoordinate(df);
	// The fifth call finds no free set and must change nothing. Comparing with this copy also
	// covers the slots that are not queried below.
	const VertexFormat full = f;
	f.addTextureCoordinate(VertexFormat::DF_S_32);
	EXPECT_EQ(full, f);
	for (int set = 0; set < 4; ++set)
		EXPECT_EQ(formats[set], f.getDataFormat(VertexFormat::DataType(VertexFormat::DT_TEX0 + set)));
	EXPECT_EQ(VertexFormat::DF_NONE, f.getDataFormat(VertexFormat::DT_TANGENT));
}

TEST(VertexFormatTest, SlotsAreIndependentAndComparedWithoutAlignment)
{
	VertexFormat f;
	f.addPosition(VertexFormat::DF_V3_32);
	f.addTransformedPosition(VertexFormat::DF_V4_32);
	f.setDataFormat(VertexFormat::DT_BONEWEIGHTS, VertexFormat::DF_V4_5);
	f.setDataFormat(VertexFormat::DT_BONEINDICES, VertexFormat::DF_V2_16F);
	f.setDataFormat(VertexFormat::DT_TANGENT, VertexFormat::DF_V3_16F);
	EXPECT_EQ(VertexFormat::DF_V3_32, f.getDataFormat(VertexFormat::DT_POSITION));
	EXPECT_EQ(VertexFormat::DF_V4_32, f.getDataFormat(VertexFormat::DT_POSITIONT));
	EXPECT_EQ(VertexFormat::DF_V4_5, f.getDataFormat(VertexFormat::DT_BONEWEIGHTS));
	EXPECT_EQ(VertexFormat::DF_V2_16F, f.getDataFormat(VertexFormat::DT_BONEINDICES));
	EXPECT_EQ(VertexFormat::DF_V3_16F, f.getDataFormat(VertexFormat::DT_TANGENT));

	// The copy differs from f in alignment alone and still compares equal, so equal formats can
	// have different vertex sizes.
	VertexFormat g = f;
	g.setAlignEach(4);
	EXPECT_EQ(f, g);
	g.addPosition(VertexFormat::DF_V3_16);
	EXPECT_NE(f, g);
}

struct SizeCase
{
	// Kept as int so the table can hold 17 and -1, which must give size 0 and dimension 0 instead
	// of reading past a table.
	int format;
	int size;
	int dim;
};

TEST(VertexFormatTest, DataSizesAndDimensions)
{
	const SizeCase cases[] = {
		{0, 0, 0}, {1, 4, 1}, {2, 2, 1}, {3, 1, 1}, {4, 8, 2}, {5, 4, 2}, {6, 2, 2}, {7, 12, 3}, {8, 6, 3}, {9, 3, 3},
		{10, 16, 4}, {11, 8, 4}, {12, 4, 4}, {13, 2, 4}, {14, 4, 2}, {15, 6, 3}, {16, 8, 4}, {17, 0, 0}, {-1, 0, 0},
	};
	for (const SizeCase& c : cases)
	{
		EXPECT_EQ(c.size, VertexFormat::getDataSize(VertexFormat::DataFormat(c.format))) << c.format;
		EXPECT_EQ(c.dim, VertexFormat::getDataDim(VertexFormat::DataFormat(c.format))) << c.format;
	}
	EXPECT_EQ(4, VertexFormat::getDataSizeAligned(VertexFormat::DF_V3_8, 4));
	EXPECT_EQ(16, VertexFormat::getDataSizeAligned(VertexFormat::DF_V3_32, 16));
	EXPECT_EQ(0, VertexFormat::getDataSizeAligned(VertexFormat::DF_NONE, 8));
}

// Returns the bytes setData() writes for one element. The buffer has one extra byte, a 0xEE guard,
// which is removed again before returning.
std::vector<uint8_t> store(VertexFormat::DataFormat df, const math::float4& v)
{
	std::vector<uint8_t> bytes(size_t(VertexFormat::getDataSize(df)) + 1, 0xEE);
	VertexFormat::setData(df, bytes.data(), v);
	// Nothing is written past the element.
	EXPECT_EQ(0xEE, bytes.back());
	bytes.pop_back();
	return bytes;
}

struct StoreCase
{
	VertexFormat::DataFormat df;
	math::float4 value;
	std::vector<uint8_t> bytes;
};

TEST(VertexFormatTest, SetDataTruncatesIntegersToUnsignedLowBits)
{
	// Fractions are cut off and the low bits kept: 300 is 0x12C, so its low byte is 44. In the
	// 8-bit and 16-bit formats negative numbers give 0. 5e9f exceeds 32 bits and gives 255, the
	// low byte of a saturated value, where wrapping would give 0. In the first packed case 33
	// keeps 1 in its five bits, so 1 + (2 << 5) + (31 << 10) = 0x7C41.
	const StoreCase cases[] = {
		{VertexFormat::DF_V4_8, math::float4(255, 128, 0, 300), {255, 128, 0, 44}},
		{VertexFormat::DF_V4_8, math::float4(-1, 0, 0, 0), {0, 0, 0, 0}},
		{VertexFormat::DF_V4_8, math::float4(NAN, 1.9f, 5e9f, 256), {0, 1, 255, 0}},
		{VertexFormat::DF_S_16, math::float4(0x12345, 0, 0, 0), {0x45, 0x23}},
		{VertexFormat::DF_V2_16, math::float4(200, -3, 9, 9), {200, 0, 0, 0}},
		{VertexFormat::DF_V3_8, math::float4(1, 2, 3, 4), {1, 2, 3}},
		// Packed: x, y, z in 5-bit fields, bit 15 when w is not 0 after truncation.
		{VertexFormat::DF_V4_5, math::float4(33, 2, 31, 0.5f), {0x41, 0x7C}},
		{VertexFormat::DF_V4_5, math::float4(1, 1, 1, -1), {0x21, 0x84}},
		{VertexFormat::DF_S_32, math::float4(1.5f, 9, 9, 9), {0x00, 0x00, 0xC0, 0x3F}},
		{VertexFormat::DF_V2_16F, math::float4(1, -2, 9, 9), {0x00, 0x3C, 0x00, 0xC0}},
	};
	for (const StoreCase& c : cases)
		EXPECT_EQ(c.bytes, store(c.df, c.value)) << "format " << c.df;
}

TEST(VertexFormatTest, GetDataSignExtendsAndFillsMissingComponents)
{
	struct Case
	{
		VertexFormat::DataFormat df;
		std::vector<uint8_t> bytes;
		math::float4 value;
	};
	// The 5-bit fields of DF_V4_5 are not sign-extended: 31 reads back as 31, and w becomes 1 or 0
	// from bit 15.
	const Case cases[] = {
		// A byte stored as 200 reads back as -56: the components are signed.
		{VertexFormat::DF_V4_8, {200, 1, 127, 128}, math::float4(-56, 1, 127, -128)},
		{VertexFormat::DF_V2_16, {0xC8, 0x00, 0xFF, 0xFF}, math::float4(200, -1, 0, 0)},
		{VertexFormat::DF_S_8, {0xFE}, math::float4(-2, 0, 0, 0)},
		{VertexFormat::DF_V4_5, {0x21, 0x84}, math::float4(1, 1, 1, 1)},
		{VertexFormat::DF_V4_5, {0xFF, 0x7F}, math::float4(31, 31, 31, 0)},
		{VertexFormat::DF_V3_16F, {0x01, 0x00, 0x00, 0x7C, 0xFF, 0x3B},
			math::float4(std::ldexp(1.f, -24), INFINITY, 0.99951171875f, 0)},
		{VertexFormat::DF_V2_32, {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}, math::float4(1, -2, 0, 0)},
	};
	for (const Case& c : cases)
	{
		// Starting from 7 shows that components the format lacks are set to 0 and not merely left
		// alone.
		math::float4 out(7, 7, 7, 7);
		VertexFormat::getData(c.df, c.bytes.data(), &out);
		EXPECT_EQ(c.value, out) << "format " << c.df;
	}
	math::float4 untouched(7, 7, 7, 7);
	const uint8_t bytes[16] = {};
	VertexFormat::getData(VertexFormat::DF_NONE, bytes, &untouched);
	VertexFormat::getData(VertexFormat::DataFormat(17), bytes, &untouched);
	EXPECT_EQ(math::float4(7, 7, 7, 7), untouched);
}

// DF_V2_16F writes two halves, hence the 4-byte buffer. The first one holds x, and memcpy takes
// its bits without an alignment problem.
uint16_t toHalf(float f)
{
	uint16_t h;
	uint8_t bytes[4];
	VertexFormat::setData(VertexFormat::DF_V2_16F, bytes, math::float4(f, 0, 0, 0));
	memcpy(&h, bytes, 2);
	return h;
}

TEST(VertexFormatTest, HalfFloatsRoundToNearestWithTiesAwayFromZero)
{
	struct Case
	{
		float value;
		uint16_t half;
	};
	// Just above 1 the halves are 2^-10 apart, so 1 + 2^-11 is a tie and goes up to 0x3C01, while
	// 1 + 2^-12 is nearer to 1. Denormals step by 2^-24: 3 * 2^-25 is 1.5 steps and becomes 2.
	// Half a step, 2^-25, is the exception and becomes 0.
	const Case cases[] = {
		{1.0f, 0x3C00},
		{-2.0f, 0xC000},
		{0.5f, 0x3800},
		{65504.0f, 0x7BFF},
		// Halfway to the next power of two: away from zero, to infinity.
		{65520.0f, 0x7C00},
		{-1e10f, 0xFC00},
		{INFINITY, 0x7C00},
		// Ties between two halves go away from zero.
		{1.0f + std::ldexp(1.f, -11), 0x3C01},
		{-(1.0f + std::ldexp(1.f, -11)), 0xBC01},
		{1.0f + std::ldexp(1.f, -12), 0x3C00},
		{std::ldexp(1.f, -14), 0x0400},
		{std::ldexp(1.f, -24), 0x0001},
		{std::ldexp(3.f, -25), 0x0002},
		{std::ldexp(1023.f, -24), 0x03FF},
		// Rounding the largest denormal up carries into the smallest normal.
		{std::ldexp(2047.f, -25), 0x0400},
		// Below the smallest denormal: +0 whatever the sign.
		{std::ldexp(1.f, -25), 0x0000},
		{-std::ldexp(1.f, -26), 0x0000},
		{0.0f, 0x0000},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.half, toHalf(c.value)) << c.value;
	// The exact bits of a NAN are left open. The exponent must be all ones and the mantissa not 0,
	// which would mean infinity.
	const uint16_t nan = toHalf(NAN);
	EXPECT_EQ(0x7C00, nan & 0x7C00);
	EXPECT_NE(0, nan & 0x3FF);
}

TEST(VertexFormatTest, CopyDataConvertsThroughFloat4)
{
	const float four[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
	float two[2][2] = {};
	VertexFormat::copyData(two, 8, VertexFormat::DF_V2_32, four, 16, VertexFormat::DF_V4_32, 2);
	EXPECT_EQ(1, two[0][0]);
	EXPECT_EQ(2, two[0][1]);
	EXPECT_EQ(5, two[1][0]);
	EXPECT_EQ(6, two[1][1]);

	float back[2][4];
	// The 0x7F filling proves that the zeros expected in z and w are written by the copy.
	memset(back, 0x7F, sizeof(back));
	VertexFormat::copyData(back, 16, VertexFormat::DF_V4_32, two, 8, VertexFormat::DF_V2_32, 2);
	EXPECT_EQ((std::vector<float>{1, 2, 0, 0, 5, 6, 0, 0}), std::vector<float>(&back[0][0], &back[0][0] + 8));
}

TEST(VertexFormatTest, CopyDataOfEqualFormatsHonoursPitches)
{
	// Three 3-byte elements, source packed, destination strided by 4.
	const uint8_t src[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
	uint8_t dst[12];
	memset(dst, 0xEE, sizeof(dst));
	VertexFormat::copyData(dst, 4, VertexFormat::DF_V3_8, src, 3, VertexFormat::DF_V3_8, 3);
	EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 0xEE, 4, 5, 6, 0xEE, 7, 8, 9, 0xEE}), std::vector<uint8_t>(dst, dst + 12));

	uint8_t packed[9] = {};
	VertexFormat::copyData(packed, 3, VertexFormat::DF_V3_8, src, 3, VertexFormat::DF_V3_8, 3);
	EXPECT_EQ(std::vector<uint8_t>(src, src + 9), std::vector<uint8_t>(packed, packed + 9));
}

} // namespace
