#ifndef ZO_BENCHMARKS_GAME_OVERLAPLEVELS_H
#define ZO_BENCHMARKS_GAME_OVERLAPLEVELS_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

/**
 * The levels of the overlap benchmark, as level text: objects all at one spot (overlap)
 * or the same objects laid out on a grid with room between them (the control). Entries
 * are kept short: names of one to three characters, no keys a level can do without.
 */
namespace overlaplevels
{

// The largest level the game downloads, and reads from its folders.
const size_t LEVEL_BYTES = 4 * 1024 * 1024;
// Boxes in each heap of the heap layouts: one short of the count past which a query stops.
const int HEAP_BOXES = 360;
// Down the slope from the boxes, a point on the ground this far lies within the world's
// range of positions (100,000 on each axis).
const double MOST_ANCHOR_REACH = 140000.0;

/** A shape: what object i is, and whether joints chain the objects. */
struct Shape
{
	const char* label;
	const char* (*definition)(int i);
	bool chained;
};

/** Wooden boxes, stone posts, a mix (every fourth a box), wheels, and boxes in a chain. */
extern const Shape SHAPES[5];

/**
 * A kind of joint the anchors layout ties its boxes with: its name for
 * --overlap_anchor_kinds, and its keys.
 */
struct JointKind
{
	const char* name;
	const char* keys;
};

extern const JointKind JOINT_KINDS[7];

/**
 * The anchors layout's joints: indexes into JOINT_KINDS, in turn; and how far down the
 * slope their points on the ground lie (0: at (x, 0) in the ground's frame).
 */
struct AnchorOptions
{
	std::vector<int> kinds = {0, 2, 3, 5};
	double reach = 0.0;
};

/** A beam of a heap's statics: where it stands from the heap's point, and its angle. */
struct Placed
{
	double dx;
	double dy;
	double angle;
};

/** The level text of count objects of the shape, all at one spot or spread over a grid. */
std::string levelText(const Shape& shape, int count, bool overlap);

/** boxes wooden boxes at one spot on beams static beams stacked at one spot, or the same spread out. */
std::string stackText(int boxes, int beams, bool overlap);

/** heaps heaps of HEAP_BOXES boxes at one spot, each on a beam of its own, or the same spread out. */
std::string heapsText(int heaps, bool overlap);

/**
 * Heaps of HEAP_BOXES boxes at one spot, each among beams placed about its point, the
 * heaps far apart; or the same spread out.
 */
std::string heapsAmongText(int heaps, const std::vector<Placed>& beams, bool overlap);

/**
 * count light boxes, each tied to the ground by a joint of the kinds in turn, whose point
 * on the ground is (x, 0) in the ground's frame, or reach units down the slope from the
 * box when the options give a reach (mistaken), or at the box (not).
 */
std::string anchorsText(const AnchorOptions& options, int count, bool mistaken);

/** As many beams at one spot as the game lets statics stand there. */
std::vector<Placed> stackBeams();

/**
 * Beams through one point turned every half degree, their centres 1.9 units from it
 * (a beam is 4 long), made from those along the axes to those across them: those the
 * game's rule takes, tried in a world of their own.
 */
std::vector<Placed> fanBeams();

/** The size of the text encrypted as the game's files are (AES-CBC, PKCS#7 padding). */
size_t encryptedSize(size_t plain);

/** A level of the benchmark at a count, in either layout. */
using LevelText = std::function<std::string(int count, bool overlap)>;

/**
 * The largest count whose level fits the bound in both layouts: the step doubles until
 * the level is too long, then halves. The texts tried stay near the bound, as the
 * program's peak memory holds this process's own, of which it starts as a copy.
 */
int largestCount(const LevelText& text);

} // namespace overlaplevels

#endif
