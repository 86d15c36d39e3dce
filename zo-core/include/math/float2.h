/*
 * Value type for 2-D arithmetic: the plain operators build a new vector, the compound ones change
 * the left operand in place and return it.
 */
#ifndef MATH_FLOAT2_H
#define MATH_FLOAT2_H

namespace math
{

/** 2-D vector or point of single-precision components. */
struct float2
{
	float x;
	float y;

	float2() : x(0.f), y(0.f) {}
	float2(float x0, float y0) : x(x0), y(y0) {}

	float2 operator+(const float2& o) const { return float2(x + o.x, y + o.y); }
	float2 operator-(const float2& o) const { return float2(x - o.x, y - o.y); }
	float2 operator-() const { return float2(-x, -y); }
	float2 operator*(float s) const { return float2(x * s, y * s); }
	float2 operator/(float s) const { return float2(x / s, y / s); }
	float2& operator+=(const float2& o) { x += o.x; y += o.y; return *this; }
	float2& operator-=(const float2& o) { x -= o.x; y -= o.y; return *this; }
	float2& operator*=(float s) { x *= s; y *= s; return *this; }
	// Exact comparison without a tolerance: 0 equals -0, and a vector holding a NaN is unequal
	// even to itself.
	bool operator==(const float2& o) const { return x == o.x && y == o.y; }
	bool operator!=(const float2& o) const { return !(*this == o); }

	// Counts floats from x, so i must be 0 or 1 and y must stay declared right after x.
	float& operator[](int i) { return (&x)[i]; }
	float operator[](int i) const { return (&x)[i]; }
};

inline float2 operator*(float s, const float2& v) { return v * s; }
inline float dot(const float2& a, const float2& b) { return a.x * b.x + a.y * b.y; }

} // math

#endif
