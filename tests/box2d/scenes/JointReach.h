#ifndef ZO_TESTS_BOX2D_SCENES_JOINTREACH_H
#define ZO_TESTS_BOX2D_SCENES_JOINTREACH_H

// The reach program's world and the scenes its scans share (JointReach.cpp), and the scan
// of welds and slides against their near twins (JointReachTwins.cpp).
#include <box2d/box2d.h>

namespace jointreach
{

// The game's world: gravity 20 down, steps of 1/30 s, 150 of them a scan.
extern const b2Vec2 GRAVITY;
extern const float STEP;
extern const int STEPS;
// A body that moves farther in a step has leapt.
extern const float MOST_MOVE;
// The radius of gyration of a 2 x 2 box.
extern const float BOX_GYRATION;

b2Vec2 towards(float degrees);
b2Body* add(b2World& world, b2BodyType type, const b2Vec2& at, const b2Shape& shape);
b2Body* box(b2World& world, b2BodyType type, const b2Vec2& at, float half);
b2Body* ground(b2World& world);
void throwBox(b2World& world, float y);

// Scenes that take the arm: a 2 x 2 box welded to the ground or to a floating box, on a
// free slide, or on the lift's slide (limited, driven), each struck by a thrown box.
void weldGround(b2World& world, float arm);
void weldBoxes(b2World& world, float arm);
void slideFree(b2World& world, float arm);
void slideLift(b2World& world, float arm);

namespace twins
{

/**
 * Welds and slides by what a player sees against their near twins: "--seen" prints the
 * shortest arm at which each fails any measure, and each; "<scene> --seen <arm>..." an
 * arm a line in hexadecimal floats. Returns the exit status, or -1 where the arguments
 * ask for something else.
 */
int run(int argc, char** argv);

} // namespace twins

} // namespace jointreach

#endif
