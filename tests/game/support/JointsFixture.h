#ifndef ZO_TESTS_GAME_JOINTSFIXTURE_H
#define ZO_TESTS_GAME_JOINTSFIXTURE_H

#include "WorldFixture.h"

#include <box2d/box2d.h>

namespace gametest
{

/** A world with three boxes to tie joints between, and a look at the joints a body holds. */
class JointsTest : public WorldTest
{
protected:
	JointsTest() { addBoxes(); }

	/** A static anchor "a" and two dynamic boxes "b" and "c". */
	void addBoxes()
	{
		run("createBox('a', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 0)\n"
			"createBox('b', '', 3, 4, 1, 1, 1, 0.5, 0, true, false, 0)\n"
			"createBox('c', '', 10, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n");
	}

	b2Joint* joint(const char* object)
	{
		b2JointEdge* edge = body(object)->GetJointList();
		return edge ? edge->joint : nullptr;
	}

	int jointCount(const char* object)
	{
		int n = 0;
		for (b2JointEdge* edge = body(object)->GetJointList(); edge; edge = edge->next)
			++n;
		return n;
	}

	b2RevoluteJoint* revolute(const char* object) { return static_cast<b2RevoluteJoint*>(joint(object)); }
	b2PrismaticJoint* prismatic(const char* object) { return static_cast<b2PrismaticJoint*>(joint(object)); }
	b2DistanceJoint* distance(const char* object) { return static_cast<b2DistanceJoint*>(joint(object)); }

	void turn(const char* object, float angle) { body(object)->SetTransform(body(object)->GetPosition(), angle); }
	void place(const char* object, float x, float y) { body(object)->SetTransform(b2Vec2(x, y), body(object)->GetAngle()); }
};

} // namespace gametest

#endif
