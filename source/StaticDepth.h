#ifndef STATICDEPTH_H
#define STATICDEPTH_H

#include <box2d/b2_math.h>
#include <lang/String.h>

class b2Body;

/**
 * How deep static objects may stand at one spot. The physics world pairs a moving body
 * with every static whose box its own box reaches, and never pairs statics with each
 * other: a level could stack any number of statics at one spot for nothing, and every
 * body there, a heap of them too, would pair with each. So a static object may stand
 * only where at most MOST_HOLDING statics, its own shape among them, hold its centre,
 * and where the boxes of at most MOST_REACHING, its own among them, meet at any point
 * of its box (a fan of beams turned about a point that is nobody's centre meets there);
 * past either, the object is left out, or left as it was (docs/physics.md). The rule is
 * applied where a static is made, moved, turned or made static.
 */
class StaticDepth
{
public:
	/**
	 * Beams 4 units long laid 0.4 units apart as a floor, a ramp or a wall hold each
	 * tile's centre 11 deep, its own shape among them, and 13 deep when 0.3 apart; 0.25
	 * apart or closer, some are left out as they are made. Every body on a stack keeps a
	 * contact with each static of it, so the bound is what ordinary floors need, with
	 * room, and little more.
	 */
	static constexpr int MOST_HOLDING = 16;
	/**
	 * Tiles thinned as they are made stand up to twice as deep where the first of them
	 * held a centre only from one side, and a static's box is wider than its shape
	 * wherever it is turned: the boxes of such a floor, ramp or wall meet up to 40 deep,
	 * whatever the order of their making. Three times MOST_HOLDING leaves them room; it
	 * bounds what a body meets at any point, and the walk that counts what holds a centre.
	 */
	static constexpr int MOST_REACHING = 48;

	/** Why a shape may not stand at a place, and the point where the statics it would join meet. */
	struct Refusal
	{
		/** The part of a refusal after what was refused ("16 static objects stand at its centre already"); empty where it may stand. */
		lang::String why;
		/**
		 * Where they meet: the centre they stand at, or the middle of the spot where the
		 * boxes of the most of them meet (the point a fan of beams is turned about), to a
		 * thousandth of a unit.
		 */
		b2Vec2 point = b2Vec2(0.f, 0.f);

		bool refused() const { return why.length() > 0; }
	};

	/** Why the body's shape may not stand at the place given, among the static objects of its world but itself. */
	static Refusal refusal(const b2Body& body, const b2Transform& at);
};

#endif
