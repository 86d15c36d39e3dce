#include <math/float3.h>
#include <cfloat>
#include <cmath>

namespace math
{

float length(const float3& v)
{
	return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float3 normalize0(const float3& v)
{
	const float len = length(v);
	// The negated comparison also catches NaN lengths.
	if (!(len >= FLT_MIN))
		return float3(0.f, 0.f, 0.f);
	return v * (1.f / len);
}

} // math
