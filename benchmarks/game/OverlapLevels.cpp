// The levels of the overlap benchmark: their texts in either layout, and the largest
// count of each that the download bound takes.
#include "OverlapLevels.h"

#include "StaticDepth.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace overlaplevels
{

namespace
{

// The control's grid: columns and rows this far apart, so that no two objects (2 x 2
// boxes, 0.5 x 3 posts, wheels 2.5 across) touch, nor their boxes in the broad phase.
const int SPACING_X = 3;
const int SPACING_Y = 4;
// The same for grids that hold beams, 4 long.
const int BEAM_SPACING_X = 5;
// The one spot: on the ground (its top is at y 0), where the first level's wooden box
// stands. Pressed between the ground and each other the objects stay in contact for many
// steps; in the air they would fly apart within a few. The control's lowest row stands
// on the ground too.
const int SPOT_X = 19;
const int SPOT_Y = -1;
// A stack's beams, clear of the ground, and the boxes at one spot resting on their top.
const double BEAM_Y = -4.25;
const double ON_BEAM_Y = BEAM_Y - 1.25;
// Each heap far enough from the next that what spills from one never reaches it.
const int HEAP_SPACING = 50;
// The anchors layout: boxes in rows of this many, and the ground the game adds to a
// level that lists none (80 x 2, its centre at (15, 1)).
const int ANCHOR_ROW = 100;
const int GROUND_X = 15;
const int GROUND_Y = 1;

const char* box(int)
{
	return "wood_box";
}
const char* post(int)
{
	return "stone_post";
}
const char* wheel(int)
{
	return "wheel";
}
const char* mixed(int i)
{
	return i % 4 == 0 ? "wood_box" : "stone_post";
}

/**
 * Object i's name: an upper-case letter, then letters, digits and '_' (no keyword of
 * the language starts with an upper-case letter).
 */
std::string objectName(int i)
{
	static const char s_rest[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
	const int first = 26;
	const int rest = static_cast<int>(sizeof(s_rest)) - 1;
	std::string name(1, static_cast<char>('A' + i % first));
	for (int more = i / first; more > 0; more /= rest)
	{
		--more;
		name += s_rest[more % rest];
	}
	return name;
}

/** Where object i of count stands in a control's grid of the given column spacing. */
void gridSpot(int i, int count, int spacingX, double& x, double& y)
{
	const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))));
	const int row = i / columns;
	// Serpentine: the next object is always a neighbour.
	const int column = row % 2 == 0 ? i % columns : columns - 1 - i % columns;
	x = spacingX * column;
	y = SPOT_Y - SPACING_Y * row;
}

void addObject(std::string& text, int i, const char* definition, double x, double y, double angle = 0.0)
{
	char entry[160];
	if (angle == 0.0)
		std::snprintf(entry, sizeof(entry), "%s={definition=\"%s\",x=%g,y=%g},\n", objectName(i).c_str(), definition, x, y);
	else
		std::snprintf(entry, sizeof(entry), "%s={definition=\"%s\",x=%g,y=%g,angle=%.5f},\n", objectName(i).c_str(),
			definition, x, y, angle);
	text += entry;
}

bool fits(const LevelText& text, int count)
{
	return encryptedSize(text(count, true).size()) <= LEVEL_BYTES && encryptedSize(text(count, false).size()) <= LEVEL_BYTES;
}

} // namespace

const Shape SHAPES[5] = {
	{"boxes", box, false},
	{"posts", post, false},
	{"mix", mixed, false},
	{"circles", wheel, false},
	{"chain", box, true},
};

std::string levelText(const Shape& shape, int count, bool overlap)
{
	std::string text;
	text.reserve(static_cast<size_t>(count) * (shape.chained ? 96 : 48) + 64);
	text += "world={\n";
	for (int i = 0; i < count; ++i)
	{
		double x = SPOT_X;
		double y = SPOT_Y;
		if (!overlap)
			gridSpot(i, count, SPACING_X, x, y);
		addObject(text, i, shape.definition(i), x, y);
	}
	text += "}\n";
	if (shape.chained)
	{
		char entry[160];
		text += "joints={\n";
		for (int i = 0; i + 1 < count; ++i)
		{
			const int type = 1 + i % 4;
			std::snprintf(entry, sizeof(entry), "{name=\"%s\",type=%d,end1=\"%s\",end2=\"%s\",x1=0,y1=0,x2=0,y2=0%s},\n",
				objectName(i).c_str(), type, objectName(i).c_str(), objectName(i + 1).c_str(),
				type == 4 ? ",worldAxisX=1" : "");
			text += entry;
		}
		text += "}\n";
	}
	return text;
}

std::string stackText(int boxes, int beams, bool overlap)
{
	std::string text;
	text.reserve(static_cast<size_t>(boxes + beams) * 52 + 64);
	text += "world={\n";
	const int count = beams + boxes;
	for (int i = 0; i < count; ++i)
	{
		const bool beam = i < beams;
		double x = SPOT_X;
		double y = beam ? BEAM_Y : ON_BEAM_Y;
		if (!overlap)
			gridSpot(i, count, BEAM_SPACING_X, x, y);
		addObject(text, i, beam ? "stone_beam" : "wood_box", x, y);
	}
	text += "}\n";
	return text;
}

const JointKind JOINT_KINDS[7] = {
	{"rod", "type=1,coordType=2,frequency=0"},
	{"spring", "type=1,coordType=2"},
	{"pin", "type=3"},
	{"motor", "type=3,motor=true,motorSpeed=2,maxTorque=1000"},
	{"limited", "type=3,motor=true,motorSpeed=2,maxTorque=1000,limit=true,lowerLimit=-1,upperLimit=1,backAndForth=true"},
	{"slide", "type=4,worldAxisY=1,lowerLimit=-4,upperLimit=0,motorSpeed=-1.5,maxTorque=500,backAndForth=true"},
	{"weld", "type=2"},
};

std::string anchorsText(const AnchorOptions& options, int count, bool mistaken)
{
	std::string text;
	text.reserve(static_cast<size_t>(count) * 200 + 64);
	text += "world={\n";
	for (int i = 0; i < count; ++i)
		addObject(text, i, "light_box", 3 * (i % ANCHOR_ROW), -2 - 3 * (i / ANCHOR_ROW));
	text += "}\njoints={\n";
	char entry[320];
	const double along = options.reach * std::sqrt(0.5);
	for (int i = 0; i < count; ++i)
	{
		const int x = 3 * (i % ANCHOR_ROW);
		const int y = -2 - 3 * (i / ANCHOR_ROW);
		// The ground's point: the box's column on the ground taken for the ground's frame,
		// or down the slope from the box, or the box itself.
		double x1 = x - GROUND_X;
		double y1 = y - GROUND_Y;
		if (mistaken && options.reach > 0.0)
		{
			x1 += along;
			y1 += along;
		}
		else if (mistaken)
		{
			x1 = x;
			y1 = 0;
		}
		const std::string name = objectName(i);
		const std::vector<int>& kinds = options.kinds;
		std::snprintf(entry, sizeof(entry), "{name=\"%s\",end1=\"ground\",end2=\"%s\",x1=%.7g,y1=%.7g,x2=0,y2=0,%s},\n",
			name.c_str(), name.c_str(), x1, y1, JOINT_KINDS[kinds[static_cast<size_t>(i) % kinds.size()]].keys);
		text += entry;
	}
	text += "}\n";
	return text;
}

std::string heapsAmongText(int heaps, const std::vector<Placed>& beams, bool overlap)
{
	const int perHeap = static_cast<int>(beams.size()) + HEAP_BOXES;
	const int count = heaps * perHeap;
	const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(heaps)))));
	std::string text;
	text.reserve(static_cast<size_t>(count) * 64 + 64);
	text += "world={\n";
	for (int i = 0; i < count; ++i)
	{
		const int heap = i / perHeap;
		const int at = i % perHeap;
		const bool beam = at < static_cast<int>(beams.size());
		double x = SPOT_X + HEAP_SPACING * (heap % columns) + (beam ? beams[static_cast<size_t>(at)].dx : 0.0);
		double y = (beam ? BEAM_Y + beams[static_cast<size_t>(at)].dy : ON_BEAM_Y) - HEAP_SPACING * (heap / columns);
		if (!overlap)
			gridSpot(i, count, BEAM_SPACING_X, x, y);
		addObject(text, i, beam ? "stone_beam" : "wood_box", x, y, beam ? beams[static_cast<size_t>(at)].angle : 0.0);
	}
	text += "}\n";
	return text;
}

std::vector<Placed> stackBeams()
{
	return std::vector<Placed>(static_cast<size_t>(StaticDepth::MOST_HOLDING), Placed{0.0, 0.0, 0.0});
}

std::vector<Placed> fanBeams()
{
	std::vector<double> angles;
	for (int i = 0; i < 720; ++i)
		angles.push_back(M_PI * static_cast<double>(i) / 360.0);
	std::stable_sort(angles.begin(), angles.end(),
		[](double a, double b) { return std::fabs(std::sin(2.0 * a)) < std::fabs(std::sin(2.0 * b)); });
	b2World world(b2Vec2(0.0f, 0.0f));
	std::vector<Placed> taken;
	for (const double angle : angles)
	{
		const Placed beam{1.9 * std::cos(angle), 1.9 * std::sin(angle), angle};
		b2BodyDef def;
		def.position.Set(static_cast<float>(beam.dx), static_cast<float>(beam.dy));
		def.angle = static_cast<float>(angle);
		b2Body* body = world.CreateBody(&def);
		b2PolygonShape shape;
		shape.SetAsBox(2.0f, 0.25f);
		body->CreateFixture(&shape, 0.0f);
		if (StaticDepth::refusal(*body, body->GetTransform()).refused())
			world.DestroyBody(body);
		else
			taken.push_back(beam);
	}
	return taken;
}

size_t encryptedSize(size_t plain)
{
	return (plain / 16 + 1) * 16;
}

int largestCount(const LevelText& text)
{
	int step = 1;
	while (fits(text, 2 * step))
		step *= 2;
	int count = step;
	for (step /= 2; step > 0; step /= 2)
	{
		if (fits(text, count + step))
			count += step;
	}
	return count;
}

std::string heapsText(int heaps, bool overlap)
{
	return heapsAmongText(heaps, {Placed{0.0, 0.0, 0.0}}, overlap);
}

} // namespace overlaplevels
