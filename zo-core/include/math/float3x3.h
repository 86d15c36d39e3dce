#ifndef MATH_FLOAT3X3_H
#define MATH_FLOAT3X3_H

#include <math/float3.h>

namespace math
{

/**
 * 3x3 single-precision matrix, rows in memory order; element (r,c) at index 3r+c.
 * Acts on column vectors from the left, so basis vectors live in the columns.
 */
class float3x3
{
public:
	/** Zero matrix. */
	float3x3();

	/** d on the diagonal, 0 elsewhere. */
	explicit float3x3(float d);

	/** Rotation by angle radians about axis (right-hand rule); the axis need not be unit length. */
	float3x3(const float3& axis, float angle);

	float& operator()(int r, int c) { return m_e[3 * r + c]; }
	float operator()(int r, int c) const { return m_e[3 * r + c]; }

	float3 getColumn(int c) const { return float3(m_e[c], m_e[3 + c], m_e[6 + c]); }
	void setColumn(int c, const float3& v) { m_e[c] = v.x; m_e[3 + c] = v.y; m_e[6 + c] = v.z; }
	float3 getRow(int r) const { return float3(m_e[3 * r], m_e[3 * r + 1], m_e[3 * r + 2]); }

	float3x3 operator*(const float3x3& other) const;
	float3 operator*(const float3& v) const;

	/**
	 * Right-handed orthonormal basis with z as its third column; the first of
	 * reference, (1,0,0), (0,0,1), (0,1,0) that is not parallel to z fixes X.
	 * A zero z gives the identity, as no candidate can span a basis with it.
	 */
	void generateOrthonormalBasisFromZ(const float3& z, const float3& reference);
	void generateOrthonormalBasisFromZ(const float3& z);

	const float* data() const { return m_e; }
	float* data() { return m_e; }

private:
	float m_e[9];
};

} // math

#endif
