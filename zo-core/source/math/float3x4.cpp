/*
 * Applies an affine transform stored as three rows of four floats, with the translation in the
 * last column; rotate leaves that column out.
 */
#include <math/float3x4.h>

namespace math
{

float3x4::float3x4()
{
	for (float& e : m_e)
		e = 0.f;
}

float3x4::float3x4(float d) :
	float3x4()
{
	m_e[0] = m_e[5] = m_e[10] = d;
}

void float3x4::transform(const float3& point, float3* out) const
{
	const float3 res = rotate(point) + getColumn(3);
	*out = res;
}

float3 float3x4::rotate(const float3& v) const
{
	float3 res;
	for (int r = 0; r < 3; ++r)
		res[r] = m_e[4 * r] * v.x + m_e[4 * r + 1] * v.y + m_e[4 * r + 2] * v.z;
	return res;
}

} // math
