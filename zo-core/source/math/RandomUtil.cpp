/*
 * Draws random numbers and turns them into points on lines, boxes, rectangles, triangles, disks,
 * cylinders and spheres. Every draw goes through random(), which takes its integers from one
 * generator shared by the whole process, or from std::rand when none is set. The 3D disk and the
 * cylinder build on the flat disk, placing its x and y along the first two columns of an
 * orthonormal basis.
 */
#include <math/RandomUtil.h>
#include <math/float3x3.h>
#include <cmath>
#include <cstdlib>

namespace math
{

// Twice pi rounded to single precision, as the draws are scaled with it.
static const float s_twoPi = 6.2831855f;

static RandomUtil::Generator s_generator = nullptr;

// Passing null goes back to std::rand.
void RandomUtil::setGenerator(Generator generator)
{
	s_generator = generator;
}

float RandomUtil::random()
{
	// The factor is 2 to the power -31, so a generator should return 0 to 2147483647. The largest
	// values round to exactly 1 as a float, so the upper end can be reached.
	const int value = s_generator ? s_generator() : std::rand();
	return static_cast<float>(static_cast<double>(value) * 4.656612873077393e-10);
}

float RandomUtil::getRandom(float a, float b)
{
	const float u = random();
	return a + u * (b - a);
}

float3 RandomUtil::getPointOnLine(const float3& a, const float3& b)
{
	const float u = random();
	return a + (b - a) * u;
}

float2 RandomUtil::getPointOnLine(const float2& a, const float2& b)
{
	const float u = random();
	return a + (b - a) * u;
}

float3 RandomUtil::getPointInBox(const float3& minCorner, const float3& maxCorner)
{
	float3 res;
	for (int i = 0; i < 3; ++i)
		res[i] = minCorner[i] + random() * (maxCorner[i] - minCorner[i]);
	return res;
}

float2 RandomUtil::getPointInBox(const float2& minCorner, const float2& maxCorner)
{
	float2 res;
	for (int i = 0; i < 2; ++i)
		res[i] = minCorner[i] + random() * (maxCorner[i] - minCorner[i]);
	return res;
}

float3 RandomUtil::getPointOnRectangle(const float3& origin, const float3& edge1, const float3& edge2)
{
	// Named locals fix the order of the draws; inside one expression the compiler could swap them
	// and change the point produced by a given sequence.
	const float u = random();
	const float v = random();
	return origin + edge1 * u + edge2 * v;
}

float2 RandomUtil::getPointOnRectangle(const float2& origin, const float2& edge1, const float2& edge2)
{
	const float u = random();
	const float v = random();
	return origin + edge1 * u + edge2 * v;
}

// Folds a draw pair that fell outside the triangle back into it.
static void foldIntoTriangle(float* u, float* v)
{
	// Mirrors the pair through the middle of the parallelogram, so 0.8 and 0.7 become 0.2 and 0.3.
	// This keeps the spread even and always costs two draws, unlike drawing again.
	if (*u + *v >= 1.f)
	{
		*u = 1.f - *u;
		*v = 1.f - *v;
	}
}

float3 RandomUtil::getPointOnTriangle(const float3& origin, const float3& edge1, const float3& edge2)
{
	float u = random();
	float v = random();
	foldIntoTriangle(&u, &v);
	return origin + edge1 * u + edge2 * v;
}

float2 RandomUtil::getPointOnTriangle(const float2& origin, const float2& edge1, const float2& edge2)
{
	float u = random();
	float v = random();
	foldIntoTriangle(&u, &v);
	return origin + edge1 * u + edge2 * v;
}

void RandomUtil::getPointOnDisk(float r1, float r2, float* x, float* y)
{
	const float u = random();
	// A draw of 0 gives r2 and a draw of 1 gives r1. With r1 = 1 and r2 = 3, u = 0.5 gives 3 - 2 *
	// 0.25 = 2.5.
	const float radius = r2 + (r1 - r2) * (u * u);
	const float phi = random() * s_twoPi;
	*x = radius * std::cos(phi);
	*y = radius * std::sin(phi);
}

float2 RandomUtil::getPointOnDisk(const float2& centre, float r1, float r2)
{
	float x, y;
	getPointOnDisk(r1, r2, &x, &y);
	return centre + float2(x, y);
}

float3 RandomUtil::getPointOnDisk(const float3& centre, const float3& normal, float r1, float r2)
{
	float3x3 basis;
	// A zero normal stays zero in normalize0, and the basis then becomes the identity, so the disk
	// lies in the xy plane.
	basis.generateOrthonormalBasisFromZ(normalize0(normal));
	float x, y;
	getPointOnDisk(r1, r2, &x, &y);
	return centre + basis.getColumn(0) * x + basis.getColumn(1) * y;
}

float3 RandomUtil::getPointInCylinder(const float3& p0, const float3& p1, float r1, float r2)
{
	const float3 axis = p1 - p0;
	float3x3 basis;
	basis.generateOrthonormalBasisFromZ(normalize0(axis));
	float x, y;
	getPointOnDisk(r1, r2, &x, &y);
	const float w = random();
	// The axis keeps its full length here, so w runs from p0 to p1; only the basis needs it
	// normalized.
	return p0 + basis.getColumn(0) * x + basis.getColumn(1) * y + axis * w;
}

float3 RandomUtil::getPointInSphere(float r1, float r2)
{
	// Height on a unit sphere is uniform for evenly spread directions, so h is drawn directly from
	// -1 to 1 and s is the matching circle's radius.
	const float h = 2.f * (random() - 0.5f);
	const float s = std::sqrt(1.f - h * h);
	const float phi = random() * s_twoPi;
	const float t = random();
	const float radius = r2 + (r1 - r2) * (t * t * t);
	return float3(std::cos(phi) * s * radius, std::sin(phi) * s * radius, h * radius);
}

} // math
