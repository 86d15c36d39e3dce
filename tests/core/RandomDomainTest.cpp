/*
 * Checks that RandomUtil and Domain turn raw integer draws into exact points. A scripted generator
 * replaces the system one, so each test decides which numbers come out and in what order. Tests
 * call inject(), run one sampling call and compare the point with a value worked out by hand; many
 * then check that the script was used up. The script and its read position are file-wide, so each
 * sampling call needs its own inject() first. The later tests reach the same shapes through
 * Domain's type names and numbered parameters.
 */
#include <math/Domain.h>
#include <math/RandomUtil.h>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using namespace math;

namespace
{

const int kHalf = 1 << 30;      // draws 0.5
// By the scale in DefaultGeneratorIsTheSystemRand this comes to about 0.9999999995, which rounds
// to 1 as a float; the upper bounds below can therefore be compared exactly.
const int kMax = 0x7fffffff;    // draws exactly 1.0
const int kQuarter = 1 << 29;   // draws 0.25
const int kThreeQuarters = kHalf + kQuarter;

// Draws handed to RandomUtil in order; an exhausted list is a test fault.
std::vector<int> s_draws;
size_t s_next = 0;

int injectedDraw()
{
	// The failure is not fatal, so the code under test goes on with 0 instead of reading past the
	// end of the vector.
	if (s_next >= s_draws.size())
	{
		ADD_FAILURE() << "more draws taken than injected";
		return 0;
	}
	return s_draws[s_next++];
}

class RandomDomain : public testing::Test
{
protected:
	// The generator is shared by the whole process. TearDown passes null to go back to rand(), so
	// no later test draws from this script.
	void SetUp() override { RandomUtil::setGenerator(injectedDraw); }
	void TearDown() override { RandomUtil::setGenerator(nullptr); }

	void inject(std::vector<int> draws)
	{
		// The position must go back to 0 together with the new list, or the next draw would start
		// in the middle of it.
		s_draws = std::move(draws);
		s_next = 0;
	}

	// Catches too few draws; injectedDraw() reports too many.
	void expectAllDrawsUsed() { EXPECT_EQ(s_draws.size(), s_next); }
};

float distance(const float2& v) { return std::sqrt(dot(v, v)); }
float distance(const float3& v) { return std::sqrt(dot(v, v)); }

} // namespace

TEST_F(RandomDomain, DrawScaling)
{
	struct Case { int draw; float random; float range2to5; };
	const Case cases[] = {
		{0, 0.f, 2.f},
		{kHalf, 0.5f, 3.5f},
		{kMax, 1.f, 5.f},
	};
	for (const Case& c : cases)
	{
		// One draw for each of the two calls below. With kHalf the second gives 2 + (5 - 2) * 0.5
		// = 3.5.
		inject({c.draw, c.draw});
		EXPECT_EQ(c.random, RandomUtil::random());
		EXPECT_EQ(c.range2to5, RandomUtil::getRandom(2, 5));
		expectAllDrawsUsed();
	}
}

TEST_F(RandomDomain, DefaultGeneratorIsTheSystemRand)
{
	RandomUtil::setGenerator(nullptr);
	srand(1234);
	const int first = rand();
	// Seeding again makes random() see the same rand() value that was stored in first.
	srand(1234);
	EXPECT_EQ(static_cast<float>(first * 4.656612873077393e-10), RandomUtil::random());
}

TEST_F(RandomDomain, TriangleFoldsDrawsOutsideBackIn)
{
	// Draws of 0.75 and 0.5 add up to 1.25, outside the triangle, and become 1 - 0.75 and 1 - 0.5.
	// A sum of 0.75 stays as it is, and at a sum of exactly 1 both 0.5 draws come out unchanged.
	struct Case { int u, v; float2 expected; };
	const Case cases[] = {
		{kThreeQuarters, kHalf, float2(0.25f, 0.5f)},
		{kQuarter, kHalf, float2(0.25f, 0.5f)},
		{kHalf, kHalf, float2(0.5f, 0.5f)},
	};
	for (const Case& c : cases)
	{
		inject({c.u, c.v});
		EXPECT_EQ(c.expected, RandomUtil::getPointOnTriangle(float2(0, 0), float2(1, 0), float2(0, 1)));
		inject({c.u, c.v});
		const float3 p = RandomUtil::getPointOnTriangle(float3(1, 1, 1), float3(2, 0, 0), float3(0, 0, 4));
		// The second and third arguments are edge vectors from the first point, not corners: for
		// (0.25, 0.5) the result is (1 + 2 * 0.25, 1, 1 + 4 * 0.5) = (1.5, 1, 3).
		EXPECT_EQ(float3(1 + 2 * c.expected.x, 1, 1 + 4 * c.expected.y), p);
	}
}

TEST_F(RandomDomain, DiskRadiusFollowsSquareOfFirstDraw)
{
	// The distances fit r2 + (r1 - r2) * u * u: radii 1 and 0 with u = 0.5 give 0.25, and radii 3
	// and 1 run from 1 at u = 0 to 3 at u = 1.
	struct Case { float r1, r2; int u; float distance; };
	const Case cases[] = {
		{1, 0, kHalf, 0.25f},
		{2, 2, kQuarter, 2.f},
		{2, 2, kMax, 2.f},
		{3, 1, 0, 1.f},
		{3, 1, kMax, 3.f},
	};
	for (const Case& c : cases)
	{
		inject({c.u, kQuarter});
		const float2 p = RandomUtil::getPointOnDisk(float2(5, 5), c.r1, c.r2);
		EXPECT_NEAR(c.distance, distance(p - float2(5, 5)), 1e-5f);
		// The angle draw of a quarter turn puts the point straight above the centre.
		EXPECT_NEAR(5.f, p.x, 1e-5f);
	}
}

TEST_F(RandomDomain, DiskIn3DLiesInThePlaneOfItsNormal)
{
	inject({kMax, kHalf / 3});
	const float3 centre(1, 2, 3);
	// Deliberately not of unit length: the point must still lie 2 from the centre, so the length
	// of the normal may not scale the disk.
	const float3 normal(0, 0, 7);
	const float3 p = RandomUtil::getPointOnDisk(centre, normal, 2, 2);
	EXPECT_NEAR(0.f, dot(p - centre, float3(0, 0, 1)), 1e-5f);
	EXPECT_NEAR(2.f, distance(p - centre), 1e-5f);
}

TEST_F(RandomDomain, SphereOfEqualRadiiGivesPointsOnTheSurface)
{
	const std::vector<std::vector<int>> drawSets = {
		{0, 0, 0}, {kHalf, kQuarter, kMax}, {kMax, kThreeQuarters, kHalf}, {12345, 999999, 77},
	};
	for (const std::vector<int>& draws : drawSets)
	{
		inject(draws);
		// Equal radii leave only the direction to chance, so the distance is 1 for any draws.
		EXPECT_NEAR(1.f, distance(RandomUtil::getPointInSphere(1, 1)), 1e-5f);
		expectAllDrawsUsed();
	}
}

TEST_F(RandomDomain, CylinderUsesThirdDrawAlongTheAxis)
{
	inject({0, 0, kHalf});
	const float3 p = RandomUtil::getPointInCylinder(float3(0, 0, 0), float3(0, 0, 4), 1, 1);
	EXPECT_NEAR(2.f, p.z, 1e-5f);
	EXPECT_NEAR(1.f, distance(p.xy()), 1e-5f);
	expectAllDrawsUsed();
}

TEST_F(RandomDomain, BoxDrawsOnePerComponentInOrder)
{
	// Each component is min + (max - min) * draw: 1 + 1 * 0, 2 + 2 * 0.5 and 3 + 3 * 1 give (1, 3,
	// 6).
	inject({0, kHalf, kMax});
	EXPECT_EQ(float3(1, 3, 6), RandomUtil::getPointInBox(float3(1, 2, 3), float3(2, 4, 6)));
	inject({kMax, 0});
	EXPECT_EQ(float2(2, 2), RandomUtil::getPointInBox(float2(1, 2), float2(2, 4)));
}

TEST_F(RandomDomain, TypeNamesAndParameterCounts)
{
	// Names match by exact case, so "box_2d" is unknown. Counts are the floats a shape needs: a
	// sphere takes three for its centre and two radii.
	struct Case { const char* name; Domain::DomainType type; int count; };
	const Case cases[] = {
		{"NONE", Domain::DOMAIN_NONE, 0},
		{"CONSTANT", Domain::DOMAIN_CONSTANT, 1},
		{"RANGE", Domain::DOMAIN_RANGE, 2},
		{"SPHERE", Domain::DOMAIN_SPHERE, 5},
		{"CYLINDER", Domain::DOMAIN_CYLINDER, 8},
		{"TRIANGLE", Domain::DOMAIN_TRIANGLE, 9},
		{"BOX_2D", Domain::DOMAIN_BOX_2D, 4},
		{"TRIANGLE_2D", Domain::DOMAIN_TRIANGLE_2D, 6},
		{"box_2d", Domain::DOMAIN_UNKNOWN, 0},
		{"CIRCLE", Domain::DOMAIN_UNKNOWN, 0},
		{"", Domain::DOMAIN_UNKNOWN, 0},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(c.type, Domain::toDomainType(c.name)) << c.name;
		EXPECT_EQ(c.count, Domain::getParameterCount(Domain::toDomainType(c.name))) << c.name;
	}
	// Pins the numeric values of the enumeration, so inserting or reordering a type fails here.
	EXPECT_EQ(17, Domain::toDomainType("CIRCLE"));
	EXPECT_EQ(14, Domain::toDomainType("BOX_2D"));
	EXPECT_EQ(0, Domain::getParameterCount(static_cast<Domain::DomainType>(-3)));
}

TEST_F(RandomDomain, DomainDraws)
{
	struct Case
	{
		const char* type;
		std::vector<float> params;
		std::vector<int> draws;
		float2 expected;
	};
	// RECTANGLE holds a corner and two edges: (1, 1) + 0.5 * (2, 0) + 0.5 * (0, 4) = (2, 3). Zero
	// radii make SPHERE and CIRCLE_2D return their centre while still taking their draws. An
	// unknown type gives zero and takes none.
	const Case cases[] = {
		{"NONE", {}, {}, float2(0, 0)},
		{"CONSTANT", {7}, {}, float2(7, 0)},
		{"RANGE", {2, 5}, {kHalf}, float2(3.5f, 0)},
		{"POINT", {1, 2, 3}, {}, float2(1, 2)},
		{"POINT_2D", {4, 5}, {}, float2(4, 5)},
		{"LINE", {0, 0, 0, 2, 4, 6}, {kHalf}, float2(1, 2)},
		{"LINE_2D", {0, 0, 2, 4}, {kMax}, float2(2, 4)},
		{"BOX", {0, 0, 0, 2, 4, 6}, {kHalf, kQuarter, 0}, float2(1, 1)},
		{"RECTANGLE", {1, 1, 1, 2, 0, 0, 0, 4, 0}, {kHalf, kHalf}, float2(2, 3)},
		{"RECTANGLE_2D", {1, 1, 2, 0, 0, 4}, {0, kMax}, float2(1, 5)},
		{"TRIANGLE_2D", {0, 0, 4, 0, 0, 4}, {kThreeQuarters, kHalf}, float2(1, 2)},
		{"SPHERE", {10, 20, 30, 0, 0}, {kHalf, 0, kHalf}, float2(10, 20)},
		{"CIRCLE_2D", {3, 4, 0, 0}, {kHalf, 0}, float2(3, 4)},
		{"BOGUS", {1, 2, 3}, {}, float2(0, 0)},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.type);
		Domain domain;
		domain.setType(Domain::toDomainType(c.type));
		for (size_t i = 0; i < c.params.size(); ++i)
			domain.setParameter(static_cast<int>(i), c.params[i]);
		inject(c.draws);
		const float2 value = domain.getRandomFloat2();
		EXPECT_NEAR(c.expected.x, value.x, 1e-5f);
		EXPECT_NEAR(c.expected.y, value.y, 1e-5f);
		expectAllDrawsUsed();
		// The first call used up the script; getRandomFloat() samples afresh and returns the x
		// component.
		inject(c.draws);
		EXPECT_NEAR(c.expected.x, domain.getRandomFloat(), 1e-5f);
	}
}

TEST_F(RandomDomain, OutOfRangeParameterIndexIsIgnored)
{
	Domain domain;
	domain.setParameter(9, 5.f);
	domain.setParameter(-1, 5.f);
	// Neither write may land in a valid slot, and a new Domain starts with zeros. The last valid
	// index is 8, as used below.
	for (int i = 0; i < Domain::MAX_PARAMETERS; ++i)
		EXPECT_EQ(0.f, domain.getParameter(i));
	domain.setParameter(8, 2.f);
	EXPECT_EQ(2.f, domain.getParameter(8));
}
