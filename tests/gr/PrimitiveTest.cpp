/*
 * Tests the system-memory primitive: how its single data block is laid out, how values convert on
 * their way into and out of it, and which requests it refuses. The sorting tests then reorder
 * whole triangles in the index data by distance and read the indices back to see the new order.
 * The bone tests fill weights and bone numbers first, because packing uses both to decide which
 * bones remain. The last test covers the scratch buffer that the sorts take from the caller, which
 * can be reused from one sort to the next.
 */
#include <gr/GraphicsException.h>
#include <gr/impl/DIPrimitive.h>
#include <gr/impl/SortBuffer.h>
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace
{

using gr::VertexFormat;

/** The device-independent primitive with the back-end parts left empty. */
class TestPrimitive : public gr::DIPrimitive
{
public:
	// Allocating here lets a refused size surface as an exception from construction, which the
	// size limit test relies on.
	TestPrimitive(const VertexFormat& format, int vertices, int indices) { setFormat(format, vertices, indices); }
	void setShader(gr::Shader*) override {}
	void render() override {}
	PrimType type() const override { return PRIM_TRI; }
	gr::Shader* shader() const override { return nullptr; }
};

VertexFormat positionColourFormat()
{
	// Three floats and four bytes give strides of 12 and 4, the numbers behind the layout
	// expectations below.
	VertexFormat f;
	f.addPosition(VertexFormat::DF_V3_32);
	f.addDiffuse(VertexFormat::DF_V4_8);
	return f;
}

std::vector<int> indicesOf(const gr::Primitive& p)
{
	std::vector<int> out(size_t(p.indices()));
	p.getIndices(0, out.data(), p.indices());
	return out;
}

TEST(PrimitiveTest, OneBlockHoldsTableAttributesAndIndices)
{
	lang::Ptr<TestPrimitive> p = new TestPrimitive(positionColourFormat(), 3, 6);
	// The sum is 64 bytes of table, 3 * 12 of positions, 3 * 4 of colours and 6 * 2 of indices: 64
	// + 36 + 12 + 12 = 124.
	EXPECT_EQ(size_t(124), p->dataBlockSize());
	unsigned char* positions;
	unsigned char* colours;
	unsigned short* indices;
	int stride;
	p->getVertexDataPtr(VertexFormat::DT_POSITION, &positions, &stride);
	EXPECT_EQ(12, stride);
	p->getVertexDataPtr(VertexFormat::DT_DIFFUSE, &colours, &stride);
	EXPECT_EQ(4, stride);
	p->getIndexDataPtr(&indices, &stride);
	EXPECT_EQ(2, stride);
	// Attributes are stored one after another, not interleaved: positions start after the table,
	// colours after the three positions, and the indices come last.
	EXPECT_EQ(p->dataBlock() + 64, positions);
	EXPECT_EQ(positions + 36, colours);
	EXPECT_EQ(colours + 12, reinterpret_cast<unsigned char*>(indices));

	// Starts non-null so that the null seen afterwards must have been written by the call.
	unsigned char* absent = positions;
	p->getVertexDataPtr(VertexFormat::DT_NORMAL, &absent, &stride);
	EXPECT_EQ(nullptr, absent);

	// A new primitive's ranges span the whole allocation without any setter being called.
	EXPECT_EQ(0, p->vertexRangeBegin());
	EXPECT_EQ(3, p->vertexRangeEnd());
	EXPECT_EQ(0, p->indexRangeBegin());
	EXPECT_EQ(6, p->indexRangeEnd());
	// Starts at 64 because the table in front of the attributes is not expected to be zero.
	for (size_t i = 64; i < p->dataBlockSize(); ++i)
		ASSERT_EQ(0, p->dataBlock()[i]) << "new data is zeroed";
}

TEST(PrimitiveTest, AttributesConvertOnWriteAndRead)
{
	VertexFormat f;
	f.addPosition(VertexFormat::DF_V3_16);
	f.addTextureCoordinate(VertexFormat::DF_V2_32);
	// Three 16-bit components take 6 bytes; aligning each attribute to 4 rounds that up to the
	// stride of 8 checked at the end.
	f.setAlignEach(4);
	lang::Ptr<TestPrimitive> p = new TestPrimitive(f, 2, 0);
	// The format keeps three components, so the 4 and the 8 in w are dropped and read back as 0.
	const math::float4 positions[2] = {math::float4(1, 2, 3, 4), math::float4(-5, 300, 7, 8)};
	p->setVertexPositions(0, positions, 2);
	const math::float4 uv(0.25f, 0.75f, 9, 9);
	// The first argument is the starting vertex: only vertex 1 is written, and vertex 0 keeps its
	// initial zeros.
	p->setVertexTextureCoordinates(1, 0, &uv, 1);

	math::float4 out[2];
	p->getVertexPositions(0, out, 2);
	EXPECT_EQ(math::float4(1, 2, 3, 0), out[0]);
	// Negative values stored into integers become 0.
	EXPECT_EQ(math::float4(0, 300, 7, 0), out[1]);
	p->getVertexTextureCoordinates(0, 0, out, 2);
	EXPECT_EQ(math::float4(0, 0, 0, 0), out[0]);
	EXPECT_EQ(math::float4(0.25f, 0.75f, 0, 0), out[1]);

	unsigned char* data;
	int stride;
	p->getVertexDataPtr(VertexFormat::DT_POSITION, &data, &stride);
	EXPECT_EQ(8, stride);
}

TEST(PrimitiveTest, WritesToAbsentAttributesChangeNothing)
{
	VertexFormat f;
	f.addPosition(VertexFormat::DF_V3_32);
	lang::Ptr<TestPrimitive> p = new TestPrimitive(f, 3, 3);
	// The snapshot covers the table as well as the vertex and index data, so a stray write
	// anywhere in the block would be caught.
	const std::vector<unsigned char> before(p->dataBlock(), p->dataBlock() + p->dataBlockSize());
	const math::float4 colours[3] = {math::float4(1, 2, 3, 4), math::float4(1, 2, 3, 4), math::float4(1, 2, 3, 4)};
	p->setVertexDiffuseColors(0, colours, 3);
	p->setVertexNormals(0, colours, 3);
	EXPECT_EQ(before, std::vector<unsigned char>(p->dataBlock(), p->dataBlock() + p->dataBlockSize()));
}

TEST(PrimitiveTest, IndexDataTakesOneTwoOrFourByteIndices)
{
	lang::Ptr<TestPrimitive> p = new TestPrimitive(positionColourFormat(), 3, 6);
	// 200 is above 127, so this also shows that byte indices are widened as unsigned values.
	const uint8_t bytes[3] = {200, 1, 2};
	p->setIndexData(0, bytes, 1, 3);
	// Storage is 16 bits wide and wider indices lose their upper half: 65537 becomes 1 and 70000
	// becomes 4464.
	const uint32_t words[2] = {65537, 70000};
	p->setIndexData(3, words, 4, 2);
	const uint16_t shorts[1] = {65535};
	p->setIndexData(5, shorts, 2, 1);
	EXPECT_EQ((std::vector<int>{200, 1, 2, 1, 70000 - 65536, 65535}), indicesOf(*p));

	// Any other index size writes nothing.
	p->setIndexData(0, bytes, 3, 1);
	EXPECT_EQ(200, indicesOf(*p)[0]);

	// The same truncation applies to int input: 65536 + 9 is stored as 9. Writing starts at index
	// 1, so index 0 keeps its 200.
	const int ints[2] = {7, 65536 + 9};
	p->setIndices(1, ints, 2);
	EXPECT_EQ((std::vector<int>{200, 7, 9, 1, 70000 - 65536, 65535}), indicesOf(*p));
}

TEST(PrimitiveTest, RefusesMoreIndicesThanSixteenBitsCanAddress)
{
	VertexFormat f;
	f.addPosition(VertexFormat::DF_V3_32);
	// The limit is on the number of indices, not on their values: 65536 is one too many, while
	// 65535 below is accepted and still fits the 16-bit range end.
	EXPECT_THROW(TestPrimitive(f, 4, 65536), gr::GraphicsException);
	EXPECT_THROW(TestPrimitive(f, -1, 3), gr::GraphicsException);
	lang::Ptr<TestPrimitive> p = new TestPrimitive(f, 4, 65535);
	EXPECT_EQ(65535, p->indices());
	EXPECT_EQ(65535, p->indexRangeEnd());
}

TEST(PrimitiveTest, RefusesVertexAndIndexWritesOutsideTheAllocation)
{
	lang::Ptr<TestPrimitive> p = new TestPrimitive(positionColourFormat(), 3, 6);
	const math::float4 values[2];
	const int ints[2] = {0, 0};
	// Start plus count is what must fit: 2 + 2 exceeds the 3 vertices, and further down 5 + 2
	// exceeds the 6 indices.
	EXPECT_THROW(p->setVertexPositions(2, values, 2), gr::GraphicsException);
	EXPECT_THROW(p->setVertexPositions(-1, values, 1), gr::GraphicsException);
	EXPECT_THROW(p->setIndices(5, ints, 2), gr::GraphicsException);
}

TEST(PrimitiveTest, RangesBoundsAndScaleBias)
{
	lang::Ptr<TestPrimitive> p = new TestPrimitive(positionColourFormat(), 3, 6);
	// The begin and end values are kept independently of the allocation's full range, which is 0
	// to 3 for vertices and 0 to 6 for indices.
	p->setVertexRangeBegin(1);
	p->setVertexRangeEnd(2);
	p->setIndexRangeBegin(3);
	// Index ranges are 16-bit values.
	p->setIndexRangeEnd(65536 + 6);
	EXPECT_EQ(1, p->vertexRangeBegin());
	EXPECT_EQ(2, p->vertexRangeEnd());
	EXPECT_EQ(3, p->indexRangeBegin());
	EXPECT_EQ(6, p->indexRangeEnd());

	p->setBound(math::float3(-1, -2, -3), math::float3(1, 2, 3), 4);
	EXPECT_EQ(math::float3(-1, -2, -3), p->boundMin());
	EXPECT_EQ(math::float3(1, 2, 3), p->boundMax());
	EXPECT_EQ(4.f, p->boundRadius());

	EXPECT_EQ(math::float4(1, 0, 0, 0), p->vertexPositionScaleBias());
	EXPECT_TRUE(p->vertexTextureCoordinateScaleBiasIsIdentity());
	// One component away from (1, 0, 0, 0) is enough to lose the identity state, and setting the
	// identity value again restores it, so the answer follows the current value and not whether
	// the setter was ever called.
	p->setVertexTextureCoordinateScaleBias(math::float4(1, 0, 0, 0.5f));
	EXPECT_FALSE(p->vertexTextureCoordinateScaleBiasIsIdentity());
	p->setVertexTextureCoordinateScaleBias(math::float4(1, 0, 0, 0));
	EXPECT_TRUE(p->vertexTextureCoordinateScaleBiasIsIdentity());
	p->setVertexPositionScaleBias(math::float4(2, 3, 4, 5));
	EXPECT_EQ(math::float4(2, 3, 4, 5), p->vertexPositionScaleBias());
}

/** Two triangles along the z axis: triangle 0 around z = near, triangle 1 around z = far. */
lang::Ptr<TestPrimitive> twoTriangles(float nearZ, float farZ, bool withIndices)
{
	// Vertices 0 to 2 form the first triangle and 3 to 5 the second, so the index order read after
	// a sort tells directly which triangle comes first. Without indices the primitive has vertices
	// but nothing to reorder.
	VertexFormat f;
	f.addPosition(VertexFormat::DF_V3_32);
	lang::Ptr<TestPrimitive> p = new TestPrimitive(f, 6, withIndices ? 6 : 0);
	const math::float4 positions[6] = {
		math::float4(-1, 0, nearZ, 1), math::float4(1, 0, nearZ, 1), math::float4(0, 1, nearZ, 1),
		math::float4(-1, 0, farZ, 1), math::float4(1, 0, farZ, 1), math::float4(0, 1, farZ, 1)};
	p->setVertexPositions(0, positions, 6);
	if (withIndices)
	{
		const int indices[6] = {0, 1, 2, 3, 4, 5};
		p->setIndices(0, indices, 6);
	}
	return p;
}

TEST(PrimitiveTest, SortByDistanceFromTheEye)
{
	const math::float3 eye(0, 0, 0);
	const math::float4x4 identity(1.f);
	gr::SortBuffer buffer;

	lang::Ptr<TestPrimitive> p = twoTriangles(1, 10, true);
	// The triangle at z = 10 is farther from the eye than the one at z = 1, so its indices move to
	// the front, keeping their order within the triangle.
	p->sortBackToFront(eye, identity, nullptr, 0, buffer);
	EXPECT_EQ((std::vector<int>{3, 4, 5, 0, 1, 2}), indicesOf(*p));
	// This sort starts from the order left by the previous one, so it must truly move the
	// triangles back.
	p->sortFrontToBack(eye, identity, nullptr, 0, buffer);
	EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), indicesOf(*p));

	lang::Ptr<TestPrimitive> q = twoTriangles(1, 10, true);
	q->sortFrontToBack(eye, identity, nullptr, 0, buffer);
	EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), indicesOf(*q));

	// The world matrix moves the triangles: translated by -20 along z, triangle 0 is farther.
	math::float4x4 world(1.f);
	// Row 2, column 3 holds the z translation. The triangles land at z = -19 and z = -10, which
	// makes triangle 0 the farther one.
	world(2, 3) = -20.f;
	q->sortBackToFront(eye, world, nullptr, 0, buffer);
	EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), indicesOf(*q));
	q->sortFrontToBack(eye, world, nullptr, 0, buffer);
	EXPECT_EQ((std::vector<int>{3, 4, 5, 0, 1, 2}), indicesOf(*q));
}

TEST(PrimitiveTest, TriangleDistanceKeysIncludeTheHomogeneousCoordinate)
{
	lang::Ptr<TestPrimitive> p = twoTriangles(3, 6, true);
	math::float4x4 world(1.f);
	// The 9s are no valid triangle numbers here, so the 0 and 1 expected below prove that the
	// order array is filled in.
	unsigned short order[2] = {9, 9};
	float keys[2];
	// Centres are (0, 1/3, 3) and (0, 1/3, 6); eye at (0, 1/3, 0).
	const math::float3 eye(0, 1.f / 3.f, 0);
	p->getTriangleDistances(eye, world, nullptr, 0, order, keys, 2);
	EXPECT_FLOAT_EQ(9.f, keys[0]);
	EXPECT_FLOAT_EQ(36.f, keys[1]);
	EXPECT_EQ(0, order[0]);
	EXPECT_EQ(1, order[1]);

	// w = 2 after the transform adds (2 - 1)^2.
	world(3, 3) = 2.f;
	p->getTriangleDistances(eye, world, nullptr, 0, order, keys, 2);
	EXPECT_FLOAT_EQ(10.f, keys[0]);
	EXPECT_FLOAT_EQ(37.f, keys[1]);
}

TEST(PrimitiveTest, SkinnedSortBlendsTwoBonesAndIgnoresTheWorld)
{
	VertexFormat f;
	f.addPosition(VertexFormat::DF_V3_32);
	// Skinning needs both attributes: float weights, and byte bone numbers whose components pair
	// up with the weights.
	f.setDataFormat(VertexFormat::DT_BONEWEIGHTS, VertexFormat::DF_V4_32);
	f.setDataFormat(VertexFormat::DT_BONEINDICES, VertexFormat::DF_V4_8);
	lang::Ptr<TestPrimitive> p = new TestPrimitive(f, 6, 6);
	const math::float4 positions[6] = {math::float4(0, 0, 1, 0), math::float4(0, 0, 1, 0), math::float4(0, 0, 1, 0),
		math::float4(0, 0, 2, 0), math::float4(0, 0, 2, 0), math::float4(0, 0, 2, 0)};
	p->setVertexPositions(0, positions, 6);
	// Triangle 0 rides fully on bone 1, which moves it 100 along z; triangle 1 stays on bone 0.
	const math::float4 weights[6] = {math::float4(1, 0, 0, 0), math::float4(1, 0, 0, 0), math::float4(1, 0, 0, 0),
		math::float4(1, 0, 0, 0), math::float4(1, 0, 0, 0), math::float4(1, 0, 0, 0)};
	const math::float4 bones[6] = {math::float4(1, 0, 0, 0), math::float4(1, 0, 0, 0), math::float4(1, 0, 0, 0),
		math::float4(0, 1, 0, 0), math::float4(0, 1, 0, 0), math::float4(0, 1, 0, 0)};
	p->setVertexBoneWeights(0, weights, 6);
	p->setVertexBoneIndices(0, bones, 6);
	const int indices[6] = {0, 1, 2, 3, 4, 5};
	p->setIndices(0, indices, 6);

	math::float4x4 matrices[2] = {math::float4x4(1.f), math::float4x4(1.f)};
	// Moves bone 1 only. Triangle 0 goes from z = 1 to 101 while triangle 1 stays at z = 2, so
	// front to back must now start with triangle 1.
	matrices[1](2, 3) = 100.f;
	math::float4x4 world(1.f);
	// Proves that the world is left out when matrices are given. Applied on top of the bones it
	// would give z = -899 and -998, and triangle 0 would come first.
	world(2, 3) = -1000.f;
	gr::SortBuffer buffer;
	p->sortFrontToBack(math::float3(0, 0, 0), world, matrices, 2, buffer);
	EXPECT_EQ((std::vector<int>{3, 4, 5, 0, 1, 2}), indicesOf(*p));

	// Bone numbers beyond the matrices given are refused rather than read.
	EXPECT_THROW(p->sortFrontToBack(math::float3(0, 0, 0), world, matrices, 1, buffer), gr::GraphicsException);
}

TEST(PrimitiveTest, SortAroundTheCentre)
{
	// Three triangles at distances 1, 3 and 2 from the centre (0, 0, 0) of all positions.
	VertexFormat f;
	f.addPosition(VertexFormat::DF_V3_32);
	lang::Ptr<TestPrimitive> p = new TestPrimitive(f, 10, 9);
	// The tenth vertex belongs to no triangle but balances the extents: x spans -1 to 1, y -3 to 3
	// and z -2 to 2, with the middle at the origin. The mean of the positions would be (0.2, 0.6,
	// 0.4) instead, so the centre expected here is that of the extents.
	const math::float4 positions[10] = {
		math::float4(1, 0, 0, 0), math::float4(1, 0, 0, 0), math::float4(1, 0, 0, 0),
		math::float4(0, 3, 0, 0), math::float4(0, 3, 0, 0), math::float4(0, 3, 0, 0),
		math::float4(0, 0, 2, 0), math::float4(0, 0, 2, 0), math::float4(0, 0, 2, 0),
		math::float4(-1, -3, -2, 0)};
	p->setVertexPositions(0, positions, 10);
	EXPECT_EQ(math::float3(0, 0, 0), p->center());
	const int indices[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
	p->setIndices(0, indices, 9);

	gr::SortBuffer buffer;
	// Distances 1, 3 and 2 give the triangle order 0, 2, 1; the outside-in sort reverses it to 1,
	// 2, 0.
	p->sortInsideOut(buffer);
	EXPECT_EQ((std::vector<int>{0, 1, 2, 6, 7, 8, 3, 4, 5}), indicesOf(*p));
	p->sortOutsideIn(buffer);
	EXPECT_EQ((std::vector<int>{3, 4, 5, 6, 7, 8, 0, 1, 2}), indicesOf(*p));
}

TEST(PrimitiveTest, SortingWithoutWholeTrianglesOfIndicesChangesNothing)
{
	gr::SortBuffer buffer;
	lang::Ptr<TestPrimitive> unindexed = twoTriangles(10, 1, false);
	const std::vector<unsigned char> before(unindexed->dataBlock(), unindexed->dataBlock() + unindexed->dataBlockSize());
	unindexed->sortBackToFront(math::float3(0, 0, 0), math::float4x4(1.f), nullptr, 0, buffer);
	unindexed->sortInsideOut(buffer);
	EXPECT_EQ(before, std::vector<unsigned char>(unindexed->dataBlock(), unindexed->dataBlock() + unindexed->dataBlockSize()));

	VertexFormat f;
	f.addPosition(VertexFormat::DF_V3_32);
	// Two indices are fewer than one triangle needs, so even a sort that would reverse them leaves
	// 2, 1 in place.
	lang::Ptr<TestPrimitive> two = new TestPrimitive(f, 3, 2);
	const int indices[2] = {2, 1};
	two->setIndices(0, indices, 2);
	two->sortOutsideIn(buffer);
	EXPECT_EQ((std::vector<int>{2, 1}), indicesOf(*two));
}

// Builds an unindexed primitive with float weights and byte bone numbers, the two attributes
// packBones works from. Both start as zeros, so a test must write them before packing.
lang::Ptr<TestPrimitive> bonedPrimitive(int vertices)
{
	VertexFormat f;
	f.addPosition(VertexFormat::DF_V3_32);
	f.setDataFormat(VertexFormat::DT_BONEWEIGHTS, VertexFormat::DF_V4_32);
	f.setDataFormat(VertexFormat::DT_BONEINDICES, VertexFormat::DF_V4_8);
	return new TestPrimitive(f, vertices, 0);
}

TEST(PrimitiveTest, PackBonesRenumbersToTheUsedBones)
{
	lang::Ptr<TestPrimitive> p = bonedPrimitive(2);
	// Only bones with a non-zero weight count as used. Vertex 0 uses 7 and 3, vertex 1 uses 3;
	// bones 9 and 20 have weight 0 and drop out.
	const math::float4 bones[2] = {math::float4(7, 3, 9, 0), math::float4(3, 20, 0, 0)};
	const math::float4 weights[2] = {math::float4(0.5f, 0.5f, 0, 0), math::float4(1, 0, 0, 0)};
	p->setVertexBoneIndices(0, bones, 2);
	p->setVertexBoneWeights(0, weights, 2);
	p->packBones();
	ASSERT_EQ(2, p->usedBones());
	// Used bones are listed in ascending order, and a bone's place in the list is its new number:
	// 3 becomes 0 and 7 becomes 1.
	EXPECT_EQ((std::vector<unsigned char>{3, 7}), std::vector<unsigned char>(p->usedBoneArray(), p->usedBoneArray() + 2));
	math::float4 out[2];
	p->getVertexBoneIndices(0, out, 2);
	// Bone 7 in x is now 1 and bone 3 in y is now 0. The slots with weight 0 end up as 0 too, so
	// no number beyond the packed list remains.
	EXPECT_EQ(math::float4(1, 0, 0, 0), out[0]);
	EXPECT_EQ(math::float4(0, 0, 0, 0), out[1]);
}

TEST(PrimitiveTest, PackBonesReadsBytesAsUnsignedAndRefusesBonesOutOfRange)
{
	lang::Ptr<TestPrimitive> p = bonedPrimitive(1);
	const math::float4 weights(0.25f, 0.75f, 0, 0);
	p->setVertexBoneWeights(0, &weights, 1);
	// A stored 200 reads back as -56 but is bone 200.
	const math::float4 bones(200, 128, 0, 0);
	p->setVertexBoneIndices(0, &bones, 1);
	p->packBones();
	ASSERT_EQ(2, p->usedBones());
	// Ascending order holds for unsigned values, with 128 before 200, so the vertex's first bone
	// becomes 1 and its second 0.
	EXPECT_EQ((std::vector<unsigned char>{128, 200}), std::vector<unsigned char>(p->usedBoneArray(), p->usedBoneArray() + 2));
	math::float4 out;
	p->getVertexBoneIndices(0, &out, 1);
	EXPECT_EQ(math::float4(1, 0, 0, 0), out);

	// 255 lies outside the table of bones 0 to 254; the primitive is left as it was.
	const math::float4 outOfRange(255, 0, 0, 0);
	p->setVertexBoneIndices(0, &outOfRange, 1);
	EXPECT_THROW(p->packBones(), gr::GraphicsException);
	// The list from the earlier successful packing is still in place after the refused one.
	EXPECT_EQ(2, p->usedBones());
}

TEST(PrimitiveTest, SetUsedBonesCopiesTheArray)
{
	lang::Ptr<TestPrimitive> p = bonedPrimitive(1);
	unsigned char bones[3] = {4, 5, 6};
	p->setUsedBones(bones, 3);
	// Changing the caller's array afterwards must not reach the primitive, which shows that it
	// holds its own copy.
	bones[0] = 99;
	EXPECT_EQ(3, p->usedBones());
	EXPECT_EQ(4, p->usedBoneArray()[0]);
	// Null with a count of 0 is the way to clear the list, and the array then reads as null.
	p->setUsedBones(nullptr, 0);
	EXPECT_EQ(0, p->usedBones());
	EXPECT_EQ(nullptr, p->usedBoneArray());
}

TEST(PrimitiveTest, SortBufferGrowsByDoublingAndKeepsItsBytes)
{
	gr::SortBuffer buffer;
	// The arguments are the number of 2-byte entries, then of 4-byte keys: 2 * 2 + 1 * 4 = 8
	// bytes. Even this small request gets a capacity of 32.
	buffer.reset(2, 1);
	EXPECT_EQ(size_t(8), buffer.size());
	EXPECT_EQ(size_t(32), buffer.capacity());
	// Keys come first and entries follow directly, so the entries start at a different offset
	// whenever the key count changes.
	EXPECT_EQ(reinterpret_cast<unsigned char*>(buffer.keys()) + 4, reinterpret_cast<unsigned char*>(buffer.entries()));
	buffer.keys()[0] = 1.5f;
	buffer.entries()[1] = 77;

	// 10 * 2 + 5 * 4 = 40 bytes exceed 32, so the capacity doubles to 64. Bytes are kept by
	// position, not by meaning: key 0 survives, but the entries now begin at byte 20 and what was
	// entry 1 lies inside key 1.
	buffer.reset(10, 5);
	EXPECT_EQ(size_t(40), buffer.size());
	EXPECT_EQ(size_t(64), buffer.capacity());
	EXPECT_EQ(1.5f, buffer.keys()[0]);
	EXPECT_EQ(0, buffer.keys()[4]);

	// The 200 bytes needed exceed twice the old 64, so the capacity becomes exactly what was asked
	// for.
	buffer.reset(100, 0);
	EXPECT_EQ(size_t(200), buffer.capacity());
	// A smaller request lowers the size to 2 + 4 = 6 but keeps the allocation, so pointers should
	// still be fetched again after a reset because the layout changes.
	buffer.reset(1, 1);
	EXPECT_EQ(size_t(200), buffer.capacity());
	EXPECT_EQ(size_t(6), buffer.size());
}

} // namespace
