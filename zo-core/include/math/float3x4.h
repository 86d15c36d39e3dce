#ifndef MATH_FLOAT3X4_H
#define MATH_FLOAT3X4_H

#include <math/float3.h>

namespace math
{

/**
 * Affine transform: a 3x3 part in columns 0 to 2 and the translation in column 3;
 * element (r,c) at index 4r+c.
 */
class float3x4
{
public:
	/** Zero matrix. */
	float3x4();

	/** d on the diagonal of the 3x3 part; everything else, the translation included, 0. */
	explicit float3x4(float d);

	float& operator()(int r, int c) { return m_e[4 * r + c]; }
	float operator()(int r, int c) const { return m_e[4 * r + c]; }

	float3 getColumn(int c) const { return float3(m_e[c], m_e[4 + c], m_e[8 + c]); }
	void setColumn(int c, const float3& v) { m_e[c] = v.x; m_e[4 + c] = v.y; m_e[8 + c] = v.z; }
	float3 getTranslation() const { return getColumn(3); }
	void setTranslation(const float3& t) { setColumn(3, t); }

	/** Rotation, scaling and translation of a point. */
	void transform(const float3& point, float3* out) const;

	/** The 3x3 part alone applied to a vector. */
	float3 rotate(const float3& v) const;

	const float* data() const { return m_e; }
	float* data() { return m_e; }

private:
	float m_e[12];
};

} // math

#endif
