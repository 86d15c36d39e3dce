/*
 * Holds a shape as a type plus a flat array of floats and draws random points from it. A table
 * ties type names to their parameter counts, and the type decides how the floats are read when a
 * point is drawn. The drawing itself is left to RandomUtil, with 3D results cut down to their x
 * and y.
 */
#include <math/Domain.h>
#include <math/RandomUtil.h>
#include <cstring>

namespace math
{

namespace
{

struct DomainInfo
{
	const char* name;
	int parameterCount;
};

// Indexed by Domain::DomainType; toDomainType searches it in this order.
const DomainInfo s_domains[] = {
	{"NONE", 0},
	{"CONSTANT", 1},
	{"RANGE", 2},
	{"POINT", 3},
	{"SPHERE", 5},
	{"LINE", 6},
	{"BOX", 6},
	{"CYLINDER", 8},
	{"DISK", 8},
	{"RECTANGLE", 9},
	{"TRIANGLE", 9},
	{"POINT_2D", 2},
	{"CIRCLE_2D", 4},
	{"LINE_2D", 4},
	{"BOX_2D", 4},
	{"RECTANGLE_2D", 6},
	{"TRIANGLE_2D", 6},
};

// Taken from the table itself, so a new row widens both the lookup by type and the search by name.
const int s_domainCount = sizeof(s_domains) / sizeof(s_domains[0]);

} // namespace

Domain::Domain() :
	m_type(DOMAIN_NONE)
{
	for (float& p : m_params)
		p = 0.f;
}

// An index out of range is ignored here and reads as 0 in getParameter, so neither touches memory
// outside the array.
void Domain::setParameter(int index, float value)
{
	if (index >= 0 && index < MAX_PARAMETERS)
		m_params[index] = value;
}

float Domain::getParameter(int index) const
{
	return index >= 0 && index < MAX_PARAMETERS ? m_params[index] : 0.f;
}

int Domain::getParameterCount(DomainType type)
{
	const int i = static_cast<int>(type);
	return i >= 0 && i < s_domainCount ? s_domains[i].parameterCount : 0;
}

// The match is exact and case-sensitive. A null or unlisted name gives DOMAIN_UNKNOWN, for which
// getRandomFloat2 has no case and returns zero.
Domain::DomainType Domain::toDomainType(const char* name)
{
	if (name)
		for (int i = 0; i < s_domainCount; ++i)
			if (std::strcmp(name, s_domains[i].name) == 0)
				return static_cast<DomainType>(i);
	return DOMAIN_UNKNOWN;
}

float2 Domain::getRandomFloat2() const
{
	const float* p = m_params;
	// Nine floats are read whatever the type, which works because the constructor zeroes the
	// array. Shapes with radii keep them after their vectors: a sphere has its centre in 0 to 2
	// and radii in 3 and 4.
	const float3 a(p[0], p[1], p[2]);
	const float3 b(p[3], p[4], p[5]);
	const float3 c(p[6], p[7], p[8]);

	switch (m_type)
	{
	case DOMAIN_CONSTANT:
		return float2(p[0], 0.f);
	case DOMAIN_RANGE:
		return float2(RandomUtil::getRandom(p[0], p[1]), 0.f);
	case DOMAIN_POINT:
		return float2(p[0], p[1]);
	case DOMAIN_SPHERE:
		return a.xy() + RandomUtil::getPointInSphere(p[3], p[4]).xy();
	case DOMAIN_LINE:
		return RandomUtil::getPointOnLine(a, b).xy();
	case DOMAIN_BOX:
		return RandomUtil::getPointInBox(a, b).xy();
	case DOMAIN_CYLINDER:
		return RandomUtil::getPointInCylinder(a, b, p[6], p[7]).xy();
	case DOMAIN_DISK:
		return RandomUtil::getPointOnDisk(a, b, p[6], p[7]).xy();
	case DOMAIN_RECTANGLE:
		return RandomUtil::getPointOnRectangle(a, b, c).xy();
	case DOMAIN_TRIANGLE:
		return RandomUtil::getPointOnTriangle(a, b, c).xy();
	case DOMAIN_POINT_2D:
		return float2(p[0], p[1]);
	case DOMAIN_CIRCLE_2D:
		return RandomUtil::getPointOnDisk(float2(p[0], p[1]), p[2], p[3]);
	case DOMAIN_LINE_2D:
		return RandomUtil::getPointOnLine(float2(p[0], p[1]), float2(p[2], p[3]));
	case DOMAIN_BOX_2D:
		return RandomUtil::getPointInBox(float2(p[0], p[1]), float2(p[2], p[3]));
	case DOMAIN_RECTANGLE_2D:
		return RandomUtil::getPointOnRectangle(float2(p[0], p[1]), float2(p[2], p[3]), float2(p[4], p[5]));
	case DOMAIN_TRIANGLE_2D:
		return RandomUtil::getPointOnTriangle(float2(p[0], p[1]), float2(p[2], p[3]), float2(p[4], p[5]));
	default:
		return float2(0.f, 0.f);
	}
}

// Draws a full point even though y is dropped, so it uses up as many random numbers as
// getRandomFloat2.
float Domain::getRandomFloat() const
{
	return getRandomFloat2().x;
}

} // math
