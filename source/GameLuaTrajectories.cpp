// Flight trajectories: the dots and puffs the scripts record behind a projectile,
// kept for the current and the previous trajectory and drawn with the world.
#include <GameLua.h>

#include "GameDrawing.h"

#include <game/Resources.h>
#include <lang/Integer.h>

namespace
{

// Two groups of three trails: slots 0 to 2 and slots 3 to 5.
const int TRAILS_PER_GROUP = 3;
const int TRAIL_SLOTS = 2 * TRAILS_PER_GROUP;

// The dots of a trail cycle through these, starting again at every trail.
const int DOT_KINDS = 3;
const char* const s_dotSprites[DOT_KINDS] = {"TRAIL_WHITE_1", "TRAIL_WHITE_2", "TRAIL_WHITE_3"};
const char* const PUFF_SPRITE = "BIRD_SPECIAL";

/** The slot that trail number trail of the group names, or -1 when it names none. */
int slotOf(int group, float trail)
{
	const long long slot = static_cast<long long>(group) + lang::Integer::fromDouble(trail) - 1;
	return slot >= 0 && slot < TRAIL_SLOTS ? static_cast<int>(slot) : -1;
}

} // namespace

void GameLua::startNewTrajectory()
{
	m_trailGroup += TRAILS_PER_GROUP;
	if (m_trailGroup > TRAILS_PER_GROUP)
		m_trailGroup = 0;
	// The other group keeps the previous trajectory on screen.
	for (int slot = m_trailGroup; slot < m_trailGroup + TRAILS_PER_GROUP; ++slot)
	{
		m_trailPoints[slot].resize(0);
		m_trailPuffs[slot].resize(0);
	}
}

void GameLua::addToTrajectory(float trail, float x, float y)
{
	const int slot = slotOf(m_trailGroup, trail);
	if (slot >= 0)
		m_trailPoints[slot].add(math::float2(x, y));
}

void GameLua::addPuffToTrajectory(float trail, float x, float y)
{
	const int slot = slotOf(m_trailGroup, trail);
	if (slot >= 0)
		m_trailPuffs[slot].add(math::float2(x, y));
}

void GameLua::drawTrajectories()
{
	const lang::String dots[DOT_KINDS] = {s_dotSprites[0], s_dotSprites[1], s_dotSprites[2]};
	const lang::String puff(PUFF_SPRITE);
	for (int slot = 0; slot < TRAIL_SLOTS; ++slot)
	{
		const lang::Array<math::float2>& points = m_trailPoints[slot];
		for (int i = 0; i < points.size(); ++i)
			m_resources->drawSprite(dots[i % DOT_KINDS], points[i].x, points[i].y, gamedrawing::pivotAnchor());
		for (const math::float2& p : m_trailPuffs[slot])
			m_resources->drawSprite(puff, p.x, p.y, gamedrawing::pivotAnchor());
	}
}
