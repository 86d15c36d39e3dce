#ifndef ZO_BENCHMARKS_BOX2D_BOXBODY_H
#define ZO_BENCHMARKS_BOX2D_BOXBODY_H

#include <box2d/box2d.h>

namespace box2dbench
{

/** A body of the type with one box of the half sizes, centred at (x, y), of density 1. */
inline b2Body* box(b2World& world, b2BodyType type, float x, float y, float halfWidth, float halfHeight)
{
	b2BodyDef def;
	def.type = type;
	def.position.Set(x, y);
	b2Body* body = world.CreateBody(&def);
	b2PolygonShape shape;
	shape.SetAsBox(halfWidth, halfHeight);
	body->CreateFixture(&shape, 1.0f);
	return body;
}

} // box2dbench

#endif
