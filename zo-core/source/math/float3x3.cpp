/*
 * Builds and applies 3x3 matrices: scaled identities, rotations about an axis, and orthonormal
 * bases around a given direction. Vectors multiply from the right, so in a product the right-hand
 * matrix acts first.
 */
#include <math/float3x3.h>
#include <cmath>

namespace math
{

float3x3::float3x3()
{
	for (float& e : m_e)
		e = 0.f;
}

float3x3::float3x3(float d) :
	float3x3()
{
	m_e[0] = m_e[4] = m_e[8] = d;
}

// Goes through a unit quaternion, hence the half angle. The axis may have any length except zero,
// since it is divided by its length. A quarter turn about z has qz = qw = 0.7071, giving m_e[1] =
// -1 and m_e[3] = 1.
float3x3::float3x3(const float3& axis, float angle)
{
	const float3 a = axis * (1.f / length(axis));
	const float s = std::sin(angle * 0.5f);
	const float qx = a.x * s;
	const float qy = a.y * s;
	const float qz = a.z * s;
	const float qw = std::cos(angle * 0.5f);

	m_e[0] = 1.f - 2.f * (qy * qy + qz * qz);
	m_e[1] = 2.f * (qx * qy - qz * qw);
	m_e[2] = 2.f * (qx * qz + qy * qw);
	m_e[3] = 2.f * (qx * qy + qz * qw);
	m_e[4] = 1.f - 2.f * (qx * qx + qz * qz);
	m_e[5] = 2.f * (qy * qz - qx * qw);
	m_e[6] = 2.f * (qx * qz - qy * qw);
	m_e[7] = 2.f * (qy * qz + qx * qw);
	m_e[8] = 1.f - 2.f * (qx * qx + qy * qy);
}

float3x3 float3x3::operator*(const float3x3& other) const
{
	float3x3 res;
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c)
		{
			float sum = 0.f;
			for (int k = 0; k < 3; ++k)
				sum += (*this)(r, k) * other(k, c);
			res(r, c) = sum;
		}
	return res;
}

float3 float3x3::operator*(const float3& v) const
{
	return float3(dot(getRow(0), v), dot(getRow(1), v), dot(getRow(2), v));
}

// z must have unit length, as it is stored unchanged as the third column.
void float3x3::generateOrthonormalBasisFromZ(const float3& z, const float3& reference)
{
	const float3 candidates[4] = {reference, float3(1, 0, 0), float3(0, 0, 1), float3(0, 1, 0)};
	for (const float3& candidate : candidates)
	{
		const float3 x = cross(candidate, z);
		// A candidate nearly parallel to z has a cross product too short to normalize. For z = (0,
		// 1, 0) the default reference fails, and (1, 0, 0) then gives x = (0, 0, 1) and y = (1, 0,
		// 0).
		if (dot(x, x) >= 1.0e-10f)
		{
			const float3 unitX = x * (1.f / length(x));
			setColumn(0, unitX);
			setColumn(1, cross(z, unitX));
			setColumn(2, z);
			return;
		}
	}
	// Only a zero (or tiny) z gets here: keep the result finite and orthonormal.
	*this = float3x3(1.f);
}

void float3x3::generateOrthonormalBasisFromZ(const float3& z)
{
	generateOrthonormalBasisFromZ(z, float3(0, 1, 0));
}

} // math
