#ifndef MATH_RANDOMUTIL_H
#define MATH_RANDOMUTIL_H

#include <math/float2.h>
#include <math/float3.h>

namespace math
{

/**
 * Uniform random numbers and random points on or in simple shapes.
 * Every draw is one call of the process-wide generator (the system's rand by
 * default, shared with the scripts' random functions), scaled by 2^-31 to [0,1].
 */
class RandomUtil
{
public:
	/** A generator returning values in [0, 2^31-1], as rand does. */
	typedef int (*Generator)();

	/** Replaces the generator (null restores rand), so a test can choose the draws. */
	static void setGenerator(Generator generator);

	/** One draw in [0,1]; the largest generator outputs round to exactly 1. */
	static float random();

	static float getRandom(float a, float b);

	static float3 getPointOnLine(const float3& a, const float3& b);
	static float2 getPointOnLine(const float2& a, const float2& b);

	static float3 getPointInBox(const float3& minCorner, const float3& maxCorner);
	static float2 getPointInBox(const float2& minCorner, const float2& maxCorner);

	static float3 getPointOnRectangle(const float3& origin, const float3& edge1, const float3& edge2);
	static float2 getPointOnRectangle(const float2& origin, const float2& edge1, const float2& edge2);

	static float3 getPointOnTriangle(const float3& origin, const float3& edge1, const float3& edge2);
	static float2 getPointOnTriangle(const float2& origin, const float2& edge1, const float2& edge2);

	/**
	 * A point on a disk around (0,0); the radius runs from r2 (first draw 0) to r1
	 * (first draw 1) by the square of the draw, so points gather towards r2.
	 */
	static void getPointOnDisk(float r1, float r2, float* x, float* y);
	static float2 getPointOnDisk(const float2& centre, float r1, float r2);
	static float3 getPointOnDisk(const float3& centre, const float3& normal, float r1, float r2);

	static float3 getPointInCylinder(const float3& p0, const float3& p1, float r1, float r2);

	static float3 getPointInSphere(float r1, float r2);
};

} // math

#endif
