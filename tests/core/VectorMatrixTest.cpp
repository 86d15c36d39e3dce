/*
 * Pins the arithmetic of the float vector and matrix types to results worked out by hand: views
 * into vectors, normalization, rotations, products, basis construction, projection and element
 * order. Vectors are columns multiplied from the right, so in a chain of factors the rightmost
 * acts first. Results that pass through trigonometry or division are compared within a tolerance,
 * while those made of small whole numbers are compared exactly. The tests share no state and can
 * run in any order.
 */
#include <math/float3x3.h>
#include <math/float3x4.h>
#include <math/float4x4.h>
#include <gtest/gtest.h>
#include <cmath>

using namespace math;

namespace
{

const float kPi = 3.14159265358979f;

// The tight default suits components of about 1, where neighbouring floats lie about 1.2e-7 apart.
// A caller with larger numbers passes a wider tolerance.
void expectNear(const float3& expected, const float3& actual, float tolerance = 1e-6f)
{
	EXPECT_NEAR(expected.x, actual.x, tolerance);
	EXPECT_NEAR(expected.y, actual.y, tolerance);
	EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The default is wider than for float3 because these tests compare values up to 33, where
// neighbouring floats are already about 3.8e-6 apart.
void expectNear(const float4& expected, const float4& actual, float tolerance = 1e-5f)
{
	EXPECT_NEAR(expected.x, actual.x, tolerance);
	EXPECT_NEAR(expected.y, actual.y, tolerance);
	EXPECT_NEAR(expected.z, actual.z, tolerance);
	EXPECT_NEAR(expected.w, actual.w, tolerance);
}

} // namespace

TEST(VectorMatrix, ViewsShareStorage)
{
	float3 v(1, 2, 3);
	// xy() has to refer to v's own components: had it returned a copy, the 9 would be lost and v
	// would stay (1, 2, 3).
	v.xy().x = 9;
	EXPECT_EQ(float3(9, 2, 3), v);
	float4 w(float3(4, 5, 6), 7);
	EXPECT_EQ(float4(4, 5, 6, 7), w);
	w.xyz().z = 0;
	EXPECT_EQ(float4(4, 5, 0, 7), w);
}

TEST(VectorMatrix, Normalize0)
{
	struct Case { float3 in; float3 out; };
	// (3, 0, 4) has length 5 and gives (0.6, 0, 0.8). A vector without a usable length must give
	// zero, not NaN or infinity: that is the zero vector, one whose 1e-39 underflows to 0 when
	// squared, and one with a NaN component.
	const Case cases[] = {
		{float3(3, 0, 4), float3(0.6f, 0, 0.8f)},
		{float3(0, 0, 0), float3(0, 0, 0)},
		{float3(1e-39f, 0, 0), float3(0, 0, 0)},
		{float3(NAN, 1, 0), float3(0, 0, 0)},
		{float3(0, -2, 0), float3(0, -1, 0)},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
		expectNear(c.out, normalize0(c.in));
	}
}

TEST(VectorMatrix, AxisAngleRotationFollowsRightHandRule)
{
	// The second axis has length 5 and must give the same rotation, so a caller need not normalize
	// the axis first.
	for (const float3& axis : {float3(0, 0, 1), float3(0, 0, 5)})
	{
		const float3x3 rot(axis, kPi / 2);
		expectNear(float3(0, 1, 0), rot * float3(1, 0, 0));
		expectNear(float3(-1, 0, 0), rot * float3(0, 1, 0));
		expectNear(float3(0, 0, 1), rot * float3(0, 0, 1));
	}
	// About x, y goes to z.
	expectNear(float3(0, 0, 1), float3x3(float3(2, 0, 0), kPi / 2) * float3(0, 1, 0));
}

TEST(VectorMatrix, ProductAppliesRightFactorFirst)
{
	const float3x3 rotZ(float3(0, 0, 1), kPi / 2);
	const float3x3 rotX(float3(1, 0, 0), kPi / 2);
	const float3 v(1, 2, 3);
	// rotX takes v to (1, -3, 2) and rotZ takes that to (3, 1, 2). With the factors swapped the
	// result would be (-2, -3, 1), so the order shows.
	expectNear(rotZ * (rotX * v), (rotZ * rotX) * v, 1e-5f);

	const float4x4 a(rotZ, float3(1, 2, 3));
	const float4x4 b(rotX, float3(-4, 0, 2));
	const float4 p(0.5f, -1, 2, 1);
	// With w = 1 the translations count: b takes p to (-3.5, -2, 1, 1), and a takes that to (3,
	// -1.5, 4, 1).
	expectNear(a * (b * p), (a * b) * p);
}

TEST(VectorMatrix, OrthonormalBasisFromZ)
{
	struct Case { float3 z; float3 reference; float3 col0; float3 col1; };
	// The expected col0 is the direction of cross(reference, z), and col1 is cross(z, col0). In
	// the second row (0,1,0) x (0,0,1) gives (1,0,0), and (0,0,1) x (1,0,0) gives (0,1,0).
	const Case cases[] = {
		// The default reference is parallel to z, so (1,0,0) is taken.
		{float3(0, 1, 0), float3(0, 1, 0), float3(0, 0, 1), float3(1, 0, 0)},
		{float3(0, 0, 1), float3(0, 1, 0), float3(1, 0, 0), float3(0, 1, 0)},
		// Reference and (1,0,0) both parallel to z: (0,0,1) is taken.
		{float3(1, 0, 0), float3(-3, 0, 0), float3(0, 1, 0), float3(0, 0, 1)},
	};
	for (const Case& c : cases)
	{
		float3x3 basis;
		basis.generateOrthonormalBasisFromZ(c.z, c.reference);
		expectNear(c.col0, basis.getColumn(0));
		expectNear(c.col1, basis.getColumn(1));
		expectNear(c.z, basis.getColumn(2));
		// Guards the handedness: a mirrored basis has orthonormal columns too, but its cross
		// product would come out as -z.
		expectNear(c.z, cross(basis.getColumn(0), basis.getColumn(1)));
	}

	float3x3 byDefault;
	byDefault.generateOrthonormalBasisFromZ(float3(0, 1, 0));
	expectNear(float3(0, 0, 1), byDefault.getColumn(0));

	float3x3 fromZero;
	fromZero.generateOrthonormalBasisFromZ(float3(0, 0, 0));
	// A zero z fixes no direction, so only finite elements are asked for, not particular ones.
	for (int i = 0; i < 9; ++i)
		EXPECT_TRUE(std::isfinite(fromZero.data()[i]));
}

TEST(VectorMatrix, Float4x4IdentityAndRigidTransform)
{
	const float4 v(1.5f, -2, 3, 0.25f);
	EXPECT_EQ(v, float4x4(1.f) * v);

	const float3x3 rot(float3(0, 0, 1), kPi / 2);
	const float4x4 m(rot, float3(10, 20, 30));
	// The rotation takes (1, 0, 3) to (0, 1, 3), and adding the translation gives (10, 21, 33).
	expectNear(float4(10, 21, 33, 1), m.transform(float4(1, 0, 3, 1)));
	EXPECT_EQ(float4(0, 0, 0, 1), m.getRow(3));
}

TEST(VectorMatrix, PerspectiveProjection)
{
	// Starting with 7 on the diagonal exposes an element the setter leaves alone: (3, 3) must drop
	// from 7 to 0.
	float4x4 proj(7.f);
	proj.setPerspectiveProjection(kPi / 2, 1, 101, 1.5f);
	struct Element { int r, c; float value; };
	// The half angle is 45 degrees, so the x scale is 1 and the y scale is that times the aspect
	// of 1.5. Depth uses far / (far - near) = 101 / 100 = 1.01, and the 1 in row 3 copies z into
	// w.
	const Element elements[] = {
		{0, 0, 1.f}, {1, 1, 1.5f}, {2, 2, 1.01f}, {2, 3, -1.01f}, {3, 2, 1.f},
		{0, 1, 0.f}, {3, 3, 0.f}, {0, 3, 0.f}, {1, 2, 0.f},
	};
	for (const Element& e : elements)
		EXPECT_NEAR(e.value, proj(e.r, e.c), 1e-5f) << e.r << "," << e.c;

	// At z = 1 the depth is 1.01 - 1.01 = 0. At z = 101 it is 102.01 - 1.01 = 101, which divided
	// by w = 101 gives 1.
	const float4 nearPoint = proj * float4(0, 0, 1, 1);
	const float4 farPoint = proj * float4(0, 0, 101, 1);
	EXPECT_NEAR(0.f, nearPoint.z / nearPoint.w, 1e-5f);
	EXPECT_NEAR(1.f, farPoint.z / farPoint.w, 1e-5f);
}

TEST(VectorMatrix, Float3x4TransformAndRotate)
{
	float3x4 m(2.f);
	float3 out;
	m.transform(float3(1, 2, 3), &out);
	EXPECT_EQ(float3(2, 4, 6), out);
	EXPECT_EQ(float3(2, 4, 6), m.rotate(float3(1, 2, 3)));

	// Setting the translation must keep the scale of 2: transform gives (2, 4, 6) + (1, 1, 1),
	// while rotate leaves the translation out.
	m.setTranslation(float3(1, 1, 1));
	m.transform(float3(1, 2, 3), &out);
	EXPECT_EQ(float3(3, 5, 7), out);
	EXPECT_EQ(float3(2, 4, 6), m.rotate(float3(1, 2, 3)));
}

TEST(VectorMatrix, ElementLayoutIsRowMajor)
{
	float4x4 m;
	// The index into data() is row * columns + column: 1 * 4 + 3 = 7 here, 2 * 3 + 0 = 6 for the
	// 3x3 and 2 * 4 + 3 = 11 for the 3x4.
	m(1, 3) = 5.f;
	EXPECT_EQ(5.f, m.data()[7]);
	EXPECT_EQ(5.f, m.transpose()(3, 1));
	float3x3 r;
	r(2, 0) = 4.f;
	EXPECT_EQ(4.f, r.data()[6]);
	float3x4 a;
	a(2, 3) = 3.f;
	EXPECT_EQ(3.f, a.data()[11]);
}
