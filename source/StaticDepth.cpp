#include "StaticDepth.h"

#include <box2d/box2d.h>
#include <lang/Format.h>

#include <algorithm>
#include <cmath>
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

/** The most of the boxes that one point lies in, and the middle of the spot they all cover. */
struct Deepest
{
	int depth = 0;
	b2Vec2 middle = b2Vec2(0.f, 0.f);
};

/**
 * Of the boxes that reach x, the most that one y lies in, and the middle of the spot all
 * those share: where their ranges along y overlap, and along x, where they are cut to
 * the x range all of them cover.
 */
Deepest deepestAt(const std::vector<b2AABB>& boxes, float x)
{
	struct End
	{
		float y;
		int count;
		size_t box;
	};
	std::vector<End> ends;
	for (size_t i = 0; i < boxes.size(); ++i)
	{
		if (boxes[i].lowerBound.x <= x && x <= boxes[i].upperBound.x)
		{
			ends.push_back(End{boxes[i].lowerBound.y, 1, i});
			ends.push_back(End{boxes[i].upperBound.y, -1, i});
		}
	}
	// As along x, a box begins before those that end at the same y.
	std::sort(ends.begin(), ends.end(),
		[](const End& a, const End& b) { return a.y < b.y || (a.y == b.y && a.count > b.count); });
	Deepest deepest;
	float deepestY = 0.f;
	int depth = 0;
	for (const End& end : ends)
	{
		depth += end.count;
		if (depth > deepest.depth)
		{
			deepest.depth = depth;
			deepestY = end.y;
		}
	}
	b2AABB shared;
	shared.lowerBound.Set(-b2_maxFloat, -b2_maxFloat);
	shared.upperBound.Set(b2_maxFloat, b2_maxFloat);
	for (const End& end : ends)
	{
		const b2AABB& box = boxes[end.box];
		if (end.count > 0 && box.lowerBound.y <= deepestY && deepestY <= box.upperBound.y)
		{
			shared.lowerBound = b2Max(shared.lowerBound, box.lowerBound);
			shared.upperBound = b2Min(shared.upperBound, box.upperBound);
		}
	}
	deepest.middle = shared.GetCenter();
	return deepest;
}

/**
 * The most of the boxes that any one point lies in, and where. The deepest points lie
 * on a box's lower x side and on a box's lower y side: a sweep across x adds each box
 * along y as it begins and takes it away once past its end; the x where the most meet
 * is then looked at along y alone.
 */
Deepest deepestPoint(const std::vector<b2AABB>& boxes)
{
	if (boxes.empty())
		return Deepest();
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
	float deepestX = 0.f;
	for (const Side& side : sides)
	{
		stretches.add(pointOf(boxes[side.box].lowerBound.y), pointOf(boxes[side.box].upperBound.y), side.count);
		if (stretches.most() > deepest)
		{
			deepest = stretches.most();
			deepestX = side.x;
		}
	}
	Deepest found = deepestAt(boxes, deepestX);
	found.depth = deepest;
	return found;
}

/**
 * A point as a refusal names it, to a thousandth of a unit: a centre found through a turn
 * is off by the float's rounding (4.8e-07 for 0), which says nothing to a level's author.
 */
b2Vec2 named(const b2Vec2& point)
{
	// Adding 0 turns a -0 rounded from a small negative into 0.
	return b2Vec2(std::round(point.x * 1000.f) / 1000.f + 0.f, std::round(point.y * 1000.f) / 1000.f + 0.f);
}

} // namespace

StaticDepth::Refusal StaticDepth::refusal(const b2Body& body, const b2Transform& at)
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
			return Refusal{lang::Format("{0} static objects stand at its centre already", MOST_HOLDING).format(), named(centre)};
		const Deepest deepest = deepestPoint(about.boxes);
		if (deepest.depth >= MOST_REACHING)
			return Refusal{
				lang::Format("the bounds of {0} static objects meet at a point of its own already", MOST_REACHING).format(),
				named(deepest.middle)};
	}
	return Refusal();
}
