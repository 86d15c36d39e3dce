#ifndef BOX2DSCENES_GAMESCENES_H
#define BOX2DSCENES_GAMESCENES_H

#include "Scene.h"

namespace box2dscenes
{

// Scenes of the game's world (SceneKind::gameWorld: its gravity down the y axis, its
// steps), whose ground's top is at y = 0. The ordinary ones, bodies side by side that
// stand, fall, pour and tumble, are in the table of Scenes.cpp, with the heaps on statics
// below; these are the ones the tests build with a size of their own.

/** The ordinary scenes of the game's world, which the table of Scenes.cpp takes in. */
const std::vector<SceneKind>& gameSceneKinds();

/** A ground whose top is at y = 0, from x - halfWidth to x + halfWidth. */
b2Body* ground(Scene& scene, float x, float halfWidth);

/** Blocks 0.5 wide falling 75 units onto the ground in a square block, touching. */
void fallingBlock(Scene& scene, int count);

/**
 * Bodies of the width (boxes and discs) made at one spot on the ground, as a heap; with
 * posts, among static posts made at the same spot, which stand there a step before the
 * heap is made.
 */
void bodiesAtOneSpot(Scene& scene, int count, float width, int posts = 0);

/**
 * A tower of ten boxes on the ground, and a ball dropped onto it TOWER_BALL_STEP steps
 * after the build; 280 units away, heapCount boxes at one spot, falling with nothing
 * below them. The ground is body 0, the tower bodies 1 to 10, and the ball the last
 * body made.
 */
void towerAndFarHeap(Scene& scene, int heapCount);

/** The step at which towerAndFarHeap drops its ball. */
const int TOWER_BALL_STEP = 60;

/** Boxes 0.5 wide made at one spot, the point given give or take 0.01. */
void boxesAtOneSpot(Scene& scene, const b2Vec2& at, int count);

// Heaps on static bodies, each static's top at y = 0, whose scenes count the boxes that
// end below it (by falling through it) against Box2D with the tunings alone. The boxes
// those scenes count are the last ones made, the count given.

/**
 * The ground, an 80 x 2 static box, with count boxes made at its centroid; count more
 * boxes made at one spot 30 units above it, 25 units to the side, fall onto it.
 */
void heapInGroundAndDropped(Scene& scene, int count);

/**
 * A static beam 4 x 0.5 with count boxes resting at one spot on it, and count more made
 * at one spot 30 units above it at step 30, which fall onto them.
 */
void heapOnBeamAndDropped(Scene& scene, int count);

/** A static U, a beam 4 x 0.5 between two posts 0.5 x 4, with count boxes made at one spot inside it. */
void heapInU(Scene& scene, int count);

/** Sixteen static beams 4 x 0.5 stacked at one spot, with count boxes resting at one spot on them. */
void heapOnStack(Scene& scene, int count);

/**
 * A fan of 48 static beams 4 x 0.5 through one point, turned from level on the right to
 * level on the left, hanging below it; count boxes rest at one spot on top of it.
 */
void heapOnFan(Scene& scene, int count);

/**
 * A static beam 4 x 0.5 between two posts 0.1 x 20 standing 0.1 units beside the path of
 * count boxes made at one spot 20 units above it, which fall onto it between the posts.
 */
void heapBetweenPostsOntoBeam(Scene& scene, int count);

/** The half width of the slot between those posts. */
const float POSTS_HALF_GAP = 0.35f;

/**
 * A U of a level author's tiles, beams 4 x 0.5 laid every 0.4 units: a floor 12 units wide
 * between walls 8 high of upright ones, with count boxes at one spot in its left corner.
 */
void heapInTiledU(Scene& scene, int count);

/** The half width of the statics the scenes above count the boxes below, about x = 0. */
const float BEAM_HALF_WIDTH = 2.0f;
const float GROUND_HALF_WIDTH = 40.0f;
/** The half width of the tiled U's floor, between its walls. */
const float TILED_U_HALF_WIDTH = 6.0f;

/**
 * A level author's tiles: beams 4 x 0.5 laid every spacing units, 30 as a floor 6 units
 * above the ground, 30 as a ramp rising at 40 degrees from the ground and 30 upright as a
 * wall standing on it, made in an order the scene's seed shuffles. A light box (the demo's
 * light_box) lies at the top of the ramp, wooden boxes fall onto the floor, and a ball
 * is thrown at the wall.
 */
void tiles(Scene& scene, float spacing);

/** The angle of the tiles' ramp, which rises to the right. */
const float TILES_RAMP_ANGLE = 0.6981317f;

/**
 * Where the tiles' ramp begins, on the ground, and how many light boxes lie on it: the
 * last bodies made but the ball.
 */
const float TILES_RAMP_FOOT = -20.0f;
const int TILES_LIGHT_BOXES = 1;

/** Heaps of boxes 0.5 wide at one spot each, on a ground, 5 units apart in a row. */
void manyHeaps(Scene& scene, int heaps, int count);

} // box2dscenes

#endif
