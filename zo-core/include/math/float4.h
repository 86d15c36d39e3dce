/*
 * Four-component counterpart of float3, with its arithmetic taking in w like the other components.
 */
#ifndef MATH_FLOAT4_H
#define MATH_FLOAT4_H

#include <math/float3.h>

namespace math
{

/** 4-D vector or homogeneous point of single-precision components. */
struct float4
{
	float x;
	float y;
	float z;
	float w;

	float4() : x(0.f), y(0.f), z(0.f), w(0.f) {}
	float4(float x0, float y0, float z0, float w0) : x(x0), y(y0), z(z0), w(w0) {}
	// With float4x4, whose translation sits in column 3, a w0 of 1 makes the translation count and
	// 0 leaves it out, as a direction needs.
	float4(const float3& v, float w0) : x(v.x), y(v.y), z(v.z), w(w0) {}

	/** The first three components, as a view of this vector's storage. */
	float3& xyz() { return *reinterpret_cast<float3*>(this); }
	const float3& xyz() const { return *reinterpret_cast<const float3*>(this); }

	float4 operator+(const float4& o) const { return float4(x + o.x, y + o.y, z + o.z, w + o.w); }
	float4 operator-(const float4& o) const { return float4(x - o.x, y - o.y, z - o.z, w - o.w); }
	float4 operator*(float s) const { return float4(x * s, y * s, z * s, w * s); }
	bool operator==(const float4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
	bool operator!=(const float4& o) const { return !(*this == o); }

	// i runs from 0 (x) to 3 (w); the declaration order of the components is what gives this
	// mapping.
	float& operator[](int i) { return (&x)[i]; }
	float operator[](int i) const { return (&x)[i]; }
};

inline float4 operator*(float s, const float4& v) { return v * s; }
// w takes part: (1,2,3,1) with (4,5,6,1) gives 33, not the 32 of the float3 product.
inline float dot(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

} // math

#endif
