#include "StaticDepth.h"

#include <box2d/box2d.h>
#include <lang/Format.h>

#include <algorithm>
#include <vector>

namespace
{

/**
 * The boxes of the static shapes of other bodies that reach a box, as the broad phase
 * has them (grown by its margin), cut to that box; and how many of those shapes hold a
 * point, until that many are MOST_HOLDING.
 */
class StaticsAbout : public b2QueryCallback
{
public:
	StaticsAbout(const b2Body& body, const b2AABB& box, const b2Vec2& point) : m_body(body), m_box(box), m_point(point) {}

	bool ReportFixture(b2Fixture* fixture) override
	{
		if (fixture->GetBody() == &m_body || fixture->GetBody()->GetType() != b2_staticBody)
			return true;
		const b2Vec2 margin(b2_aabbExtension, b2_aabbExtension);
		const b2AABB& own = fixture->GetAABB(0);
		b2AABB reached;
		reached.lowerBound = b2Max(own.lowerBound - margin, m_box.lowerBound);
		reached.upperBound = b2Min(own.upperBound + margin, m_box.upperBound);
		if (reached.lowerBound.x <= reached.upperBound.x && reached.lowerBound.y <= reached.upperBound.y)
			boxes.push_back(reached);
		if (fixture->TestPoint(m_point))
			++holding;
		return holding < StaticDepth::MOST_HOLDING;
	}

	std::vector<b2AABB> boxes;
	int holding = 0;

private:
	const b2Body& m_body;
	const b2AABB m_box;
	const b2Vec2 m_point;
};

/**
 * How many covers, at most, of stretches along a line of points: each node keeps what was
 * added to its whole stretch and the most over it, so that adding to a run of points and
 * asking for the most cost the log of their count.
 */
class Stretches
{
public:
	explicit Stretches(size_t points) : m_points(points), m_added(4 * points, 0), m_most(4 * points, 0) {}

	void add(size_t first, size_t last, int count) { add(1, 0, m_points - 1, first, last, count); }
	int most() const { return m_most[1]; }

private:
	void add(size_t node, size_t from, size_t to, size_t first, size_t last, int count)
	{
		if (last < from || to < first)
			return;
		if (first <= from && to <= last)
		{
			m_added[node] += count;
			m_most[node] += count;
			return;
		}
		const size_t middle = from + (to - from) / 2;
		add(2 * node, from, middle, first, last, count);
		add(2 * node + 1, middle + 1, to, first, last, count);
		m_most[node] = m_added[node] + std::max(m_most[2 * node], m_most[2 * node + 1]);
	}

	size_t m_points;
	std::vector<int> m_added;
	std::vector<int> m_most;
};

/**
 * The most of the boxes that any one point lies in. The deepest points lie on a box's
 * lower x side and on a box's lower y side: a sweep across x adds each box along y as
 * it begins and takes it away once past its end.
 */
int deepestPoint(const std::vector<b2AABB>& boxes)
{
	if (boxes.empty())
		return 0;
	std::vector<float> ys;
	for (const b2AABB& box : boxes)
	{
		ys.push_back(box.lowerBound.y);
		ys.push_back(box.upperBound.y);
	}
	std::sort(ys.begin(), ys.end());
	ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
	const auto pointOf = [&ys](float y) {
		return static_cast<size_t>(std::lower_bound(ys.begin(), ys.end(), y) - ys.begin());
	};

	// A box begins before those that end at the same x: boxes that touch share points.
	struct Side
	{
		float x;
		int count;
		size_t box;
	};
	std::vector<Side> sides;
	for (size_t i = 0; i < boxes.size(); ++i)
	{
		sides.push_back(Side{boxes[i].lowerBound.x, 1, i});
		sides.push_back(Side{boxes[i].upperBound.x, -1, i});
	}
	std::sort(sides.begin(), sides.end(),
		[](const Side& a, const Side& b) { return a.x < b.x || (a.x == b.x && a.count > b.count); });
	Stretches stretches(ys.size());
	int deepest = 0;
	for (const Side& side : sides)
	{
		stretches.add(pointOf(boxes[side.box].lowerBound.y), pointOf(boxes[side.box].upperBound.y), side.count);
		deepest = std::max(deepest, stretches.most());
	}
	return deepest;
}

} // namespace

lang::String StaticDepth::refusal(const b2Body& body, const b2Transform& at)
{
	for (const b2Fixture* fixture = body.GetFixtureList(); fixture; fixture = fixture->GetNext())
	{
		b2MassData mass;
		fixture->GetMassData(&mass);
		const b2Vec2 centre = b2Mul(at, mass.center);
		b2AABB box;
		fixture->GetShape()->ComputeAABB(&box, at, 0);
		const b2Vec2 margin(b2_aabbExtension, b2_aabbExtension);
		box.lowerBound -= margin;
		box.upperBound += margin;
		StaticsAbout about(body, box, centre);
		body.GetWorld()->QueryFixedAABB(&about, box);
		// The others, with the object's own shape and box, would pass the bounds.
		if (about.holding >= MOST_HOLDING)
			return lang::Format("{0} static objects stand at its centre already", MOST_HOLDING).format();
		if (deepestPoint(about.boxes) >= MOST_REACHING)
			return lang::Format("the bounds of {0} static objects meet at a point of its own already", MOST_REACHING)
				.format();
	}
	return lang::String();
}
