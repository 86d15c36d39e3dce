#ifndef SCRIPTNUMBERS_H
#define SCRIPTNUMBERS_H

#include <lang/String.h>

#include <limits>

/**
 * The check of the numbers a script or a level hands the physics world, for one
 * thing ("object", "joint", "polygon") of one name. Box2D works in single
 * precision and checks nothing: one number it cannot hold turns every body it
 * touches into NaN within a step, and a NaN body can keep its time-of-impact
 * loop from ever ending. A bound stands only where the world's arithmetic could
 * leave a float; every refusal reads "{key} of {kind} {name} is not {accepted}"
 * and raises lua::LuaException.
 */
class ScriptNumbers
{
public:
	/**
	 * Positions, sizes, anchors, lengths and translations, in world units. The
	 * world's tunings make the linear slop 0.05 units; up to 1e5 a float still
	 * tells positions apart by a sixth of that slop, and at 20 pixels a unit the
	 * farthest point is 2e6 pixels, well inside an int. Levels span a few hundred.
	 */
	static constexpr float MAX_LENGTH = 1e5f;
	/**
	 * Linear speeds, in units a second. The contact solver multiplies a speed by a
	 * mass (at most 1e14, see MAX_MATERIAL) and by restitution and friction (up to
	 * 1e4 each): from 1e10 that makes some 1e32, inside a float with room for the
	 * solver's sums. The world itself moves a body at most b2_maxTranslation (at
	 * most MAX_LENGTH) a step, 3e6 units a second, so every speed it publishes is
	 * taken back.
	 */
	static constexpr float MAX_SPEED = 1e10f;
	/**
	 * Angular speeds, in radians a second. A contact point moves at the angular
	 * speed times its distance from the body's centre, up to some 3e5 units for the
	 * largest shape, so 1e4 keeps that within MAX_SPEED; times the largest inertia
	 * (below 1e24) it stays far inside a float. The world turns a body by at most a
	 * quarter turn a step, under 50 radians a second.
	 */
	static constexpr float MAX_ANGULAR_SPEED = 1e4f;
	/**
	 * Density, friction and restitution: over a thousand times what the levels use
	 * (densities up to 4, friction and restitution below 1). The largest box
	 * (MAX_LENGTH on each side) then weighs at most 1e14 and turns with an inertia
	 * below 1e24, both far inside a float.
	 */
	static constexpr float MAX_MATERIAL = 1e4f;
	/**
	 * Forces, impulses and the joints' motor torques and forces. Their lever (up to
	 * some 3e5 units) makes them torques, and the solver scales them by the step:
	 * from 1e10 both stay far inside a float.
	 */
	static constexpr float MAX_FORCE = 1e10f;
	/**
	 * For numbers the world takes at any size a float holds: angles, which it wraps
	 * or compares, and springs (one too stiff for a float is made a rod). A script's
	 * number beyond it reaches the check as an infinity (lua::toLuaNumber).
	 */
	static constexpr float MAX_FLOAT = std::numeric_limits<float>::max();

	/** Holds name by reference: the checks run on every call that hands the world a number. */
	ScriptNumbers(const char* kind, const lang::String& name);
	ScriptNumbers(const char* kind, lang::String&& name) = delete;

	/** The value when it is a number from -bound to bound; otherwise the call fails, naming key. */
	float within(const char* key, float value, float bound) const
	{
		if (!isWithin(value, bound))
			refuseKey(key, bound);
		return value;
	}

	/** Whether value is a number from -bound to bound (NaN is not). */
	static bool isWithin(float value, float bound) { return value >= -bound && value <= bound; }

	/** Fails the call for the number under key, which is not from -bound to bound. */
	[[noreturn]] void refuseKey(const lang::String& key, float bound) const;

private:
	// The text of a refusal is made only when there is one.
	const char* m_kind;
	const lang::String& m_name;
};

#endif
