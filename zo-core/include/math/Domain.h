#ifndef MATH_DOMAIN_H
#define MATH_DOMAIN_H

#include <math/float2.h>

namespace math
{

/**
 * A value domain (constant, range, point or shape with up to nine parameters)
 * from which random values are drawn.
 */
class Domain
{
public:
	enum DomainType
	{
		DOMAIN_NONE,
		DOMAIN_CONSTANT,
		DOMAIN_RANGE,
		DOMAIN_POINT,
		DOMAIN_SPHERE,
		DOMAIN_LINE,
		DOMAIN_BOX,
		DOMAIN_CYLINDER,
		DOMAIN_DISK,
		DOMAIN_RECTANGLE,
		DOMAIN_TRIANGLE,
		DOMAIN_POINT_2D,
		DOMAIN_CIRCLE_2D,
		DOMAIN_LINE_2D,
		DOMAIN_BOX_2D,
		DOMAIN_RECTANGLE_2D,
		DOMAIN_TRIANGLE_2D,
		/** What toDomainType gives for a name that matches none. */
		DOMAIN_UNKNOWN
	};

	enum { MAX_PARAMETERS = 9 };

	Domain();

	void setType(DomainType type) { m_type = type; }
	DomainType type() const { return m_type; }

	/** Index 0 to 8; an index outside is ignored. */
	void setParameter(int index, float value);
	float getParameter(int index) const;

	/** Parameters the type takes; 0 for an unknown type. */
	static int getParameterCount(DomainType type);

	/** Exact, case-sensitive match with the upper-case type names; DOMAIN_UNKNOWN when none matches. */
	static DomainType toDomainType(const char* name);

	/** A random value of the domain; shapes in 3-D give the x and y of their point. */
	float2 getRandomFloat2() const;

	/** The x of getRandomFloat2. */
	float getRandomFloat() const;

private:
	float m_params[MAX_PARAMETERS];
	DomainType m_type;
};

} // math

#endif
