/*
 * Builds, multiplies and applies 4x4 matrices, including a rigid transform and a perspective
 * projection. Vectors are columns, so translation sits in the last column and the right-hand
 * factor of a product acts first.
 */
#include <math/float4x4.h>
#include <math/float3x3.h>
#include <cmath>

namespace math
{

float4x4::float4x4()
{
	for (float& e : m_e)
		e = 0.f;
}

float4x4::float4x4(float d) :
	float4x4()
{
	m_e[0] = m_e[5] = m_e[10] = m_e[15] = d;
}

float4x4::float4x4(const float3x3& rot, const float3& t) :
	float4x4()
{
	for (int r = 0; r < 3; ++r)
	{
		for (int c = 0; c < 3; ++c)
			(*this)(r, c) = rot(r, c);
		(*this)(r, 3) = t[r];
	}
	(*this)(3, 3) = 1.f;
}

float4x4 float4x4::operator*(const float4x4& other) const
{
	float4x4 res;
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
		{
			float sum = 0.f;
			for (int k = 0; k < 4; ++k)
				sum += (*this)(r, k) * other(k, c);
			res(r, c) = sum;
		}
	return res;
}

float4 float4x4::transform(const float4& v) const
{
	return float4(dot(getRow(0), v), dot(getRow(1), v), dot(getRow(2), v), dot(getRow(3), v));
}

float4x4 float4x4::transpose() const
{
	float4x4 res;
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
			res(c, r) = (*this)(r, c);
	return res;
}

// The field of view is in radians and horizontal, as y is scaled by e * aspect. The near distance
// must not be zero or equal the far one. Depth runs from 0 to 1 after division by w, which is the
// input z: with near 1 and far 101, z = 101 gives 1.01 * 101 - 1.01 = 101, and 101 / 101 = 1.
void float4x4::setPerspectiveProjection(float fov, float nearDistance, float farDistance, float aspect)
{
	const float e = std::fabs(1.f / std::tan(fov * 0.5f));
	*this = float4x4();
	(*this)(0, 0) = e;
	(*this)(1, 1) = (2.f * nearDistance) / ((2.f * nearDistance / e) / aspect);
	(*this)(2, 2) = farDistance / (farDistance - nearDistance);
	(*this)(2, 3) = -((*this)(2, 2) * nearDistance);
	(*this)(3, 2) = 1.f;
}

} // math
