#include "StaticDepth.h"

#include <box2d/box2d.h>
#include <lang/Format.h>

namespace
{

/**
 * Counts the static shapes of other bodies whose boxes reach a point and those that hold
 * it, until either reaches its bound.
 */
class PointDepth : public b2QueryCallback
{
public:
	PointDepth(const b2Body& body, const b2Vec2& point) : m_body(body), m_point(point) {}

	bool ReportFixture(b2Fixture* fixture) override
	{
		if (fixture->GetBody() == &m_body || fixture->GetBody()->GetType() != b2_staticBody)
			return true;
		++reaching;
		if (fixture->TestPoint(m_point))
			++holding;
		return reaching < StaticDepth::MOST_REACHING && holding < StaticDepth::MOST_HOLDING;
	}

	int reaching = 0;
	int holding = 0;

private:
	const b2Body& m_body;
	const b2Vec2 m_point;
};

} // namespace

lang::String StaticDepth::refusal(const b2Body& body, const b2Transform& at)
{
	for (const b2Fixture* fixture = body.GetFixtureList(); fixture; fixture = fixture->GetNext())
	{
		b2MassData mass;
		fixture->GetMassData(&mass);
		const b2Vec2 centre = b2Mul(at, mass.center);
		PointDepth depth(body, centre);
		b2AABB point;
		point.lowerBound = centre;
		point.upperBound = centre;
		body.GetWorld()->QueryFixedAABB(&depth, point);
		// The others, with the object's own shape and box, would pass the bounds.
		if (depth.holding >= MOST_HOLDING)
			return lang::Format("{0} static objects stand at its centre already", MOST_HOLDING).format();
		if (depth.reaching >= MOST_REACHING)
			return lang::Format("the bounds of {0} static objects reach its centre already", MOST_REACHING).format();
	}
	return lang::String();
}
