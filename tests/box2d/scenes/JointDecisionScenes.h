#ifndef BOX2DSCENES_JOINTDECISIONSCENES_H
#define BOX2DSCENES_JOINTDECISIONSCENES_H

// Scenes of the game's world in which cmake/box2d/joint-anchors.patch must decide anew,
// for each joint at each step, whether its anchor is far: a pin within reach beside a pin
// beyond it, and welds and a pin made far that a change between steps brings within
// reach. The numbers below are what tests/box2d/Box2DJointDecisionTest.cpp compares by;
// this header names no Box2D type, so that the test, which only runs the scene runners,
// can read them.
#include <vector>

namespace box2dscenes
{

struct SceneKind;

/** The scenes below, which the table of Scenes.cpp takes in. */
const std::vector<SceneKind>& jointDecisionSceneKinds();

// "pins-near-first" and "pins-far-first": a 2 x 2 box swinging on a pin within the pin's
// reach of it (1,500 to 2,400 units, 1,840 to 2,940 radii of gyration) and one on a pin
// beyond it (2,500 to 3,200 units, where Box2D alone still holds it), made in that order,
// each box hung from a post of its own, 1,000 units apart. "pin-far-alone": the far one
// alone. Each scene draws both arms from its seed first, so that the same seed gives the
// same pins in all three. The swinging boxes' numbers (a post is made before its box):
const int NEAR_FIRST_NEAR_BOX = 1;
const int NEAR_FIRST_FAR_BOX = 3;
const int FAR_FIRST_FAR_BOX = 1;
const int FAR_FIRST_NEAR_BOX = 3;
const int ALONE_FAR_BOX = 1;

// "weld-far-then-*", "welded-boxes-far-then-*" and "pin-far-then-inertia": a rigid weld
// or a pin whose anchor lies beyond its reach, solved far for CHANGE_STEP steps; then,
// before that step, its box's inertia, rotation or type, or the weld's stiffness, is
// changed so that Box2D solves it as its own. Every body is put back where the scene made
// it, the dynamic ones at a velocity of their own, and that step starts without the
// impulses of the last (the world's warm start is off for it), so that from then on both
// libraries step the same world.
const int CHANGE_STEP = 30;

} // box2dscenes

#endif
