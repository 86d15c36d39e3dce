#ifndef MATH_FLOAT4X4_H
#define MATH_FLOAT4X4_H

#include <math/float4.h>

namespace math
{

class float3x3;

/**
 * Projective transform, rows in memory order; element (r,c) at index 4r+c.
 * Acts on column vectors from the left: in A*B, B acts first.
 */
class float4x4
{
public:
	/** Zero matrix. */
	float4x4();

	/** d on the diagonal, 0 elsewhere; 1 gives the identity. */
	explicit float4x4(float d);

	/** Rows 0-2 are rot's rows with t in column 3; row 3 is (0,0,0,1). */
	float4x4(const float3x3& rot, const float3& t);

	float& operator()(int r, int c) { return m_e[4 * r + c]; }
	float operator()(int r, int c) const { return m_e[4 * r + c]; }

	float4 getRow(int r) const { return float4(m_e[4 * r], m_e[4 * r + 1], m_e[4 * r + 2], m_e[4 * r + 3]); }
	float4 getColumn(int c) const { return float4(m_e[c], m_e[4 + c], m_e[8 + c], m_e[12 + c]); }
	void setColumn(int c, const float4& v) { m_e[c] = v.x; m_e[4 + c] = v.y; m_e[8 + c] = v.z; m_e[12 + c] = v.w; }

	float4x4 operator*(const float4x4& other) const;
	float4 transform(const float4& v) const;
	float4 operator*(const float4& v) const { return transform(v); }

	float4x4 transpose() const;

	/**
	 * Perspective projection looking along +z: after the division by w, depth is 0
	 * at the near distance and 1 at the far one; aspect scales the second row.
	 */
	void setPerspectiveProjection(float fov, float nearDistance, float farDistance, float aspect);

	const float* data() const { return m_e; }
	float* data() { return m_e; }

private:
	float m_e[16];
};

} // math

#endif
