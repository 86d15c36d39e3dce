#ifndef BOX2DSCENES_GAMESCENES_H
#define BOX2DSCENES_GAMESCENES_H

#include "Scene.h"

namespace box2dscenes
{

// Scenes of the game's world (SceneKind::gameWorld: its gravity down the y axis, its
// steps), whose ground's top is at y = 0. The ordinary ones, bodies side by side that
// stand, fall, pour and tumble, are in the table of Scenes.cpp; these are the ones the
// tests build with a size of their own.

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

} // box2dscenes

#endif
