// A level of each kind of thing a level holds, as large as the download bound admits:
// objects (in a running world, and in one standing still), joints (alone, and tying
// the objects into a chain), theme sprites, masked objects, objects whose contacts
// break them, flight trails and particles.
//
// Each level's text (at most 4 MB, the largest level the game downloads) is checked as
// a level from outside is, and its copy handed to the scripts as "loadedObjects". A
// script of the benchmark's own then does what the game's scripts do with a level:
// builds it with the script functions, runs frames in which it touches every item by
// name and the host draws it through Mesa's off-screen GL context, and clears it item
// by item and then by loading the next level. Trails and particles are not level data:
// the scripts add the trails' dots, and a particle list holds at most 1,000 particles.
//
// Every kind runs at the largest count and at half of it. A cost linear in the count
// keeps the ratio of the two times near 2; main prints it per kind and per phase.
// Joint names come in three shapes of one length: random letters, a long prefix shared
// by all, and names of one hash under lang::Hash<lang::String>; main prints the cost of
// the last two against the first.
//
// The time is the process's CPU time (Mesa's render threads included) for build, frames
// and clear, so that other work on a shared machine does not count; making the host and
// checking and copying the level text are left out. A case runs as often as half a
// second takes, at least once; with --benchmark_repetitions=3 main compares the medians.

#include <GameLua.h>
#include <OutsideTableText.h>
#include <Particles.h>
#include <encrypt.h>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <ChunkWriter.h>
#include <PngImage.h>

#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <lang/Exception.h>
#include <lang/HashTable.h>
#include <lang/Ptr.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <support/EglScreen.h>
#include <support/KeptRuns.h>
#include <support/ScriptHost.h>
#include <support/TempFolder.h>

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

namespace
{

const int WIDTH = 480;
const int HEIGHT = 320;
const size_t LEVEL_BYTES = 4 << 20;
const int FRAMES = 3;
const float FRAME = 1.f / 30.f;
// Joint names of every shape have this length: 16 pairs of letters give 65,536 names of one hash.
const int NAME_LENGTH = 32;
// The joints level ties its joints between so many anchors, and the other levels lay
// their objects out in rows this long.
const int ANCHORS = 64;
const int COLUMNS = 500;
// A particle list's own bound.
const int MOST_PARTICLES = 1000;
// The trails' dots: about as many as the largest level holds objects.
const int MOST_DOTS = 65536;

// The block table the game reloads at every level load: the theme the scenery uses.
const char* const s_blocks = R"(
damageFactors = {}
themes = {bench = {
  color = {r = 10, g = 20, b = 30}, groundColor = {r = 40, g = 50, b = 60},
  bgLayers = {{"box", "box", 0.5, 1, false, 10}, {"box", "box", 1, 1, false, 20}},
  fgLayers = {{"box", "box", 1, 1}}}}
)";

/**
 * A folder of its own for the run: the sprite sheets (sprites, trail dots and a mask),
 * the data folder with the block table, and the documents folder.
 */
class Folder
{
public:
	Folder()
	{
		datatool::PngImage sheet(32, 8);
		for (int y = 0; y < 8; ++y)
		{
			for (int x = 0; x < 32; ++x)
				sheet.setPixel(x, y, x < 8 ? 0xFFC08040u : 0xFFFFFFFFu);
		}
		sheet.write(m_folder.file("box.png"));
		m_folder.write("box.dat", datatool::chunk::sheetFile("box.png",
			{{"box", 0, 0, 8, 8, 4, 4}, {"TRAIL_WHITE_1", 8, 0, 4, 4, 2, 2}, {"TRAIL_WHITE_2", 12, 0, 4, 4, 2, 2},
				{"TRAIL_WHITE_3", 16, 0, 4, 4, 2, 2}, {"BIRD_SPECIAL", 20, 0, 4, 4, 2, 2}}));
		datatool::PngImage mask(16, 16);
		for (int y = 0; y < 16; ++y)
		{
			for (int x = 0; x < 16; ++x)
				mask.setPixel(x, y, (x + y) % 2 ? 0xFF808080u : 0xFF404040u);
		}
		mask.write(m_folder.file("mask.png"));
		m_folder.write("mask.dat", datatool::chunk::sheetFile("mask.png", {}));

		const std::string blocks(s_blocks);
		lang::Array<unsigned char> plain(static_cast<int>(blocks.size()));
		for (size_t i = 0; i < blocks.size(); ++i)
			plain[static_cast<int>(i)] = static_cast<unsigned char>(blocks[i]);
		lang::Array<unsigned char> cipher;
		encrypt(benchsupport::benchKeys().contentKey, plain, cipher);
		m_folder.write("data_iphone/scripts/blocks.lua",
			std::string(reinterpret_cast<const char*>(cipher.data()), static_cast<size_t>(cipher.size())));
		io::AppDataInputStream::setRootPath((path() + "/").c_str());
		io::AppDataOutputStream::setRootPath((path() + "/").c_str());
	}

	~Folder()
	{
		io::AppDataInputStream::setRootPath("");
		io::AppDataOutputStream::setRootPath("");
	}

	const std::string& path() const { return m_folder.path(); }

private:
	testsupport::TempFolder m_folder;
};

// The scripts: a level's build, frame and clear for each kind, as the game's scripts
// would do them. "kind" and "folder" are set by the benchmark.
const char* const s_script = R"(
local res = _G.res
local pairs, ipairs, ceil = _G.pairs, _G.ipairs, _G.math.ceil
function calculatePlaytime() end
function removeBlocks() end
function birdCollision() end
objects.world = {}
objects.joints = {}
scoreTable = {blocks = {score = 0}}
particleTable = {particles = {
  short = {sheet = 'box', sprites = {'box'}, lifeTime = 1, randomizeBirthPosition = false},
  long = {sheet = 'box', sprites = {'box'}, lifeTime = 2, randomizeBirthPosition = false}}}
res.setPath(folder)
res.createSpriteSheet('box.dat')
res.createSpriteSheet('mask.dat')
scriptPath = 'scripts'
setTopLeft(-200, -200)
setWorldScale(1)

-- What the level made, in the order it was made.
local names = {}
local grounds = {}

local function buildObjects(level, density, texture)
  for name, e in pairs(level.world) do
    createBox(e.name, 'box', e.x, e.y, 1, 1, density, 0.5, 0, true, false, 1)
    if texture then setTexture(e.name, 'mask') end
    names[#names + 1] = e.name
  end
end

local function removeObjects()
  for i = 1, #names do removeObject(names[i]) end
end

local function touchObjects()
  for i = 1, #names do getAngle(names[i]) end
  drawGameNative()
end

local kinds = {}

kinds.objects = {
  build = function(level) buildObjects(level, 0, false) end,
  frame = touchObjects,
  clear = removeObjects,
}

-- The same made and cleared while the world stands still (physics off, as behind a
-- menu): no step comes between them.
kinds.still = {
  build = function(level) setPhysicsEnabled(false) buildObjects(level, 0, false) end,
  frame = touchObjects,
  clear = removeObjects,
}

kinds.masks = {
  build = function(level) buildObjects(level, 0, true) end,
  frame = touchObjects,
  clear = removeObjects,
}

-- Every box rests on the ground of its row and breaks as it lands.
kinds.contacts = {
  build = function(level)
    local rows = ceil(level.count / level.columns)
    for r = 0, rows - 1 do
      local name = 'ground' .. r
      createBox(name, '', (level.columns - 1) * 0.75, 3 * r, level.columns * 1.5 + 2, 0.5, 0, 0.5, 0, true, false, 0)
      grounds[name] = true
    end
    buildObjects(level, 1, false)
  end,
  frame = touchObjects,
  clear = function() end,
}
function blockCollision(a, b)
  if not grounds[a] then removeObject(a) end
  if not grounds[b] then removeObject(b) end
end

-- Joints between the anchors; every frame drives every motor, and the joints go one by one.
kinds.joints = {
  build = function(level)
    buildObjects(level, 0, false)
    for _, joint in ipairs(level.joints) do
      createJoint(joint)
    end
  end,
  frame = function()
    local joints = loadedObjects.joints
    for i = 1, #joints do checkJointLimits(joints[i].name) end
  end,
  clear = function()
    local joints = loadedObjects.joints
    for i = 1, #joints do destroyJoint(joints[i].name) end
  end,
}

-- Objects tied into a chain, removed one by one with their joints.
kinds.chain = {
  build = kinds.joints.build,
  frame = touchObjects,
  clear = removeObjects,
}

-- Scenery that drifts every frame and goes sprite by sprite.
kinds.themes = {
  build = function(level)
    for _, s in ipairs(level.themeSprites) do
      createThemeSprite(s[1], 'box', s[2], s[3], s[4], s[4], s[5], s[6])
    end
  end,
  frame = function()
    local sprites = loadedObjects.themeSprites
    for i = 1, #sprites do
      local s = sprites[i]
      modifyThemeSprite(s[1], s[2] + 1, s[3], s[4], s[4], s[5], s[6])
    end
    drawBackgroundNative()
    drawLayer(2)
  end,
  clear = function()
    local sprites = loadedObjects.themeSprites
    for i = 1, #sprites do removeThemeSprite(sprites[i][1], sprites[i][6]) end
  end,
}

-- Dots of three trails, a puff every sixteenth.
kinds.trails = {
  build = function(level)
    for i = 1, level.count do
      addToTrajectory(1 + i % 3, i % 400, (i / 400) % 300)
      if i % 16 == 0 then addPuffToTrajectory(1 + i % 3, i % 400, 10) end
    end
  end,
  frame = function() drawGameNative() end,
  clear = function() startNewTrajectory() startNewTrajectory() end,
}

-- Short-lived and long-lived particles side by side in both lists: every other one
-- goes in one frame.
kinds.particles = {
  build = function(level)
    local add = _G.particles.addParticles
    for i = 1, level.count do
      local name = i % 2 == 0 and 'short' or 'long'
      add(name, 1, i % 400, -10 - i % 200, 0, 0, 0, true, false)
      add(name, 1, i % 400, -10 - i % 200, 0, 0, 0, true, true)
    end
  end,
  frame = function() drawParticlesNative() end,
  clear = function() clearParticlesNative() end,
}

-- Every level has its scenery, and with it the block table.
local chosen = kinds[kind]
function build() setTheme('bench') chosen.build(loadedObjects) end
function update() chosen.frame() end
function clear() chosen.clear() loadLevel('next') end
)";

/** The shapes of joint names. */
enum NameShape
{
	RANDOM_NAMES,
	PREFIXED_NAMES,
	COLLIDING_NAMES
};

/** A name of NAME_LENGTH characters for joint i. */
std::string jointName(NameShape shape, int i, std::mt19937& random)
{
	std::string name;
	switch (shape)
	{
	case RANDOM_NAMES:
		for (int c = 0; c < NAME_LENGTH; ++c)
			name += static_cast<char>('a' + random() % 26);
		break;
	case PREFIXED_NAMES:
	{
		const std::string digits = std::to_string(i);
		name = std::string(NAME_LENGTH - digits.size(), 'p') + digits;
		break;
	}
	case COLLIDING_NAMES:
		// "Aa" and "BB" hash alike under h = h * 31 + byte, and so does any string of them.
		for (int bit = 0; bit < NAME_LENGTH / 2; ++bit)
			name += (i >> bit) & 1 ? "BB" : "Aa";
		break;
	}
	return name;
}

std::string number(double value)
{
	char text[32];
	std::snprintf(text, sizeof(text), "%g", value);
	return text;
}

/** One world entry of the compact form the levels use. */
std::string objectRecord(const std::string& name, double x, double y)
{
	return name + "={name=\"" + name + "\",definition=\"box\",x=" + number(x) + ",y=" + number(y) + ",angle=0},\n";
}

/** A kind's level text for count items; empty when its names cannot be made. */
typedef std::function<std::string(int count)> LevelWriter;

std::string objectsLevel(int count, bool resting)
{
	std::string text = "columns=" + std::to_string(COLUMNS) + "\ncount=" + std::to_string(count) + "\nworld={\n";
	for (int i = 0; i < count; ++i)
	{
		const int column = i % COLUMNS;
		const int row = i / COLUMNS;
		// Resting boxes sit on their row's ground (its top at 3 row - 0.25); the others
		// lie apart, out of each other's reach.
		text += objectRecord("o" + std::to_string(i), column * 1.5, resting ? 3.0 * row - 0.75 : -1.5 * row);
	}
	return text + "}\n";
}

std::string jointsLevel(int count, NameShape shape)
{
	std::mt19937 random(1234);
	std::string text = "world={\n";
	for (int a = 0; a < ANCHORS; ++a)
		text += objectRecord("a" + std::to_string(a), (a % 8) * 3.0, (a / 8) * 3.0);
	text += "}\njoints={\n";
	const lang::Hash<lang::String> hash;
	int firstHash = 0;
	for (int i = 0; i < count; ++i)
	{
		const int end1 = i % ANCHORS;
		const int end2 = (end1 + 1 + (i / ANCHORS) % (ANCHORS - 1)) % ANCHORS;
		const int type = 1 + i % 4;
		const std::string name = jointName(shape, i, random);
		if (shape == COLLIDING_NAMES)
		{
			const int h = hash(lang::String(name.c_str()));
			if (i == 0)
				firstHash = h;
			else if (h != firstHash)
				return "";
		}
		text += "{name=\"" + name + "\",type=" + std::to_string(type) + ",end1=\"a" + std::to_string(end1) +
			"\",end2=\"a" + std::to_string(end2) + "\"" + (type == 4 ? ",worldAxisX=1" : "") + "},\n";
	}
	return text + "}\n";
}

std::string chainLevel(int count)
{
	std::string text = "world={\n";
	for (int i = 0; i < count; ++i)
		text += objectRecord("o" + std::to_string(i), (i % COLUMNS) * 1.5, -1.5 * (i / COLUMNS));
	text += "}\njoints={\n";
	for (int i = 0; i + 1 < count; ++i)
		text += "{name=\"j" + std::to_string(i) + "\",type=2,end1=\"o" + std::to_string(i) + "\",end2=\"o" +
			std::to_string(i + 1) + "\"},\n";
	return text + "}\n";
}

std::string themesLevel(int count)
{
	std::string text = "themeSprites={\n";
	for (int i = 0; i < count; ++i)
		text += "{\"t" + std::to_string(i) + "\"," + number((i * 7) % 480) + "," + number((i * 13) % 320) + ",1,0," +
			std::to_string(i % 3) + "},\n";
	return text + "}\n";
}

/** Items that are not level data: only their count travels. */
std::string countLevel(int count)
{
	return "count=" + std::to_string(count) + "\n";
}

/** The largest count whose level fits in LEVEL_BYTES, found by halving the step. */
int largestCount(const LevelWriter& write)
{
	int count = 0;
	for (int step = 1 << 20; step > 0; step /= 2)
	{
		const std::string text = write(count + step);
		if (!text.empty() && text.size() <= LEVEL_BYTES)
			count += step;
	}
	return count;
}

/** The level text, checked as a level from outside is once; an error names why it was refused. */
lang::Ptr<OutsideTableText> checkedLevel(const std::string& text)
{
	OutsideTableText::Limits limits;
	// The processor-time budget depends on the machine; the other budgets are the game's.
	limits.maxCpuMillis = 1 << 30;
	return new OutsideTableText(text.data(), static_cast<int>(text.size()), "level", "bench",
		lua::LuaState::CHUNK_SOURCE_ONLY, limits);
}

/** A host with the benchmark's script and a copy of the level as "loadedObjects". */
class LevelHost
{
public:
	LevelHost(const Folder& folder, gr::Context* context, const OutsideTableText& level, const char* kind) :
		m_script(folder.path(), context)
	{
		GameLua& host = m_script.host();
		host.setString("kind", kind);
		host.setTable("loadedObjects", level.copyTo(m_script.lua()));
		m_script.compile(s_script, "levelscale");
		host.setPhysicsEnabled(true);
	}

	GameLua& host() { return m_script.host(); }

private:
	benchsupport::ScriptHost m_script;
};

/** The process's CPU time in seconds. */
double processSeconds()
{
	timespec now;
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
	return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/**
 * What the build made that the host shows: bodies and joints of the world, theme
 * sprites, particles of both lists. Trails show only in the picture.
 */
int made(GameLua& host)
{
	int count = 0;
	for (const lang::Array<GameLua::ThemeLayerData>* layers : {&host.getBackgroundLayers(), &host.getForegroundLayers()})
	{
		for (const GameLua::ThemeLayerData& layer : *layers)
			count += layer.sprites.size();
	}
	count += host.getParticles()->getParticles().size() + host.getParticles()->getWeatherParticles().size();
	for (const char* first : {"o0", "a0"})
	{
		if (const b2Body* body = host.getBody(first))
			count += body->GetWorld()->GetBodyCount() + body->GetWorld()->GetJointCount();
	}
	return count;
}

/** Build, frames and clear of one level; each phase's seconds added to its counter. */
void runLevel(benchmark::State& state, const Folder& folder, gr::Context* context, const OutsideTableText& level,
	const char* kind, float frameTime)
{
	double build = 0.0;
	double frames = 0.0;
	double clear = 0.0;
	for (auto _ : state)
	{
		LevelHost host(folder, context, level, kind);
		double start = processSeconds();
		host.host().call("build");
		const double built = processSeconds() - start;
		state.counters["made"] = made(host.host());
		start = processSeconds();
		for (int f = 0; f < FRAMES; ++f)
		{
			context->clear(0xFF87CEEB, true, true, false);
			host.host().update(frameTime);
			context->present();
			glFinish();
		}
		const double framed = processSeconds() - start;
		start = processSeconds();
		host.host().call("clear");
		const double cleared = processSeconds() - start;
		state.SetIterationTime(built + framed + cleared);
		build += built;
		frames += framed;
		clear += cleared;
	}
	const double n = static_cast<double>(state.iterations());
	state.counters["build_s"] = build / n;
	state.counters["frames_s"] = frames / n;
	state.counters["clear_s"] = clear / n;
}

/** One kind at one count: its level text, made and checked once. */
struct LevelCase
{
	std::string kind;
	std::string label;
	int count;
	LevelWriter write;
	float frameTime;
};

void levelBenchmark(benchmark::State& state, const LevelCase& c)
{
	const std::string text = c.write(c.count);
	if (text.empty() || text.size() > LEVEL_BYTES)
	{
		state.SkipWithError("the level does not fit in the download bound");
		return;
	}
	try
	{
		const lang::Ptr<OutsideTableText> level = checkedLevel(text);
		Folder folder;
		benchsupport::EglScreen screen(WIDTH, HEIGHT);
		runLevel(state, folder, screen.context, *level, c.kind.c_str(), c.frameTime);
		state.counters["items"] = c.count;
		state.counters["level_bytes"] = static_cast<double>(text.size());
	}
	catch (const lang::Exception& e)
	{
		state.SkipWithError(e.getMessage().format().c_str());
	}
}

std::string caseName(const std::string& label, int count)
{
	return "Level/" + label + "/" + std::to_string(count);
}

} // namespace

int main(int argc, char** argv)
{
	// As in the pile benchmark: Mesa's large blocks stay in the heap.
	mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
	mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);

	// Particles age half a lifetime a frame, so the short-lived go in the second frame.
	const float particleFrame = 0.55f;
	struct Kind
	{
		const char* kind;
		const char* label;
		LevelWriter write;
		int largest;
		float frameTime;
	};
	std::vector<Kind> kinds = {
		{"objects", "objects", [](int n) { return objectsLevel(n, false); }, 0, FRAME},
		{"still", "still", [](int n) { return objectsLevel(n, false); }, 0, FRAME},
		{"masks", "masks", [](int n) { return objectsLevel(n, false); }, 0, FRAME},
		{"contacts", "contacts", [](int n) { return objectsLevel(n, true); }, 0, FRAME},
		{"joints", "joints", [](int n) { return jointsLevel(n, RANDOM_NAMES); }, 0, FRAME},
		{"chain", "chain", chainLevel, 0, FRAME},
		{"themes", "themes", themesLevel, 0, FRAME},
		{"trails", "trails", countLevel, MOST_DOTS, FRAME},
		{"particles", "particles", countLevel, MOST_PARTICLES, particleFrame},
	};
	std::vector<LevelCase> cases;
	for (Kind& k : kinds)
	{
		if (k.largest == 0)
			k.largest = largestCount(k.write);
		for (int count : {k.largest / 2, k.largest})
			cases.push_back(LevelCase{k.kind, k.label, count, k.write, k.frameTime});
	}
	// The joints of the two other name shapes, at the largest count (the same length as random names).
	int mostJoints = 0;
	for (const Kind& k : kinds)
	{
		if (std::string(k.label) == "joints")
			mostJoints = k.largest;
	}
	cases.push_back(LevelCase{"joints", "joints-prefixed", mostJoints,
		[](int n) { return jointsLevel(n, PREFIXED_NAMES); }, FRAME});
	cases.push_back(LevelCase{"joints", "joints-one-hash", mostJoints,
		[](int n) { return jointsLevel(n, COLLIDING_NAMES); }, FRAME});

	for (const LevelCase& c : cases)
	{
		benchmark::RegisterBenchmark(caseName(c.label, c.count).c_str(),
			[c](benchmark::State& state) { levelBenchmark(state, c); })
			->UseManualTime()
			->Unit(benchmark::kMillisecond)
			->MinTime(0.5);
	}

	benchsupport::KeptRuns runs;
	if (!benchsupport::runBenchmarks(argc, argv, runs))
		return 1;

	std::printf("\nTwice the items (CPU ms of build + %d frames + clear; goal: at most 2.3 times):\n", FRAMES);
	std::printf("%-10s %8s %8s %10s %10s %7s %7s %7s %7s\n", "kind", "N", "2N", "ms N", "ms 2N", "ratio", "build",
		"frames", "clear");
	for (const Kind& k : kinds)
	{
		const std::string half = caseName(k.label, k.largest / 2);
		const std::string whole = caseName(k.label, k.largest);
		const auto ratio = [&](const char* counter) {
			const double a = runs.counter(half, counter);
			return a > 0.0 ? runs.counter(whole, counter) / a : 0.0;
		};
		const double a = runs.time(half);
		std::printf("%-10s %8d %8d %10.1f %10.1f %7.2f %7.2f %7.2f %7.2f\n", k.label, k.largest / 2, k.largest, a,
			runs.time(whole), a > 0.0 ? runs.time(whole) / a : 0.0, ratio("build_s"), ratio("frames_s"),
			ratio("clear_s"));
	}
	const double random = runs.time(caseName("joints", mostJoints));
	std::printf("\n%d joints by name shape against random names (goal: at most 1.5 times):\n", mostJoints);
	for (const char* label : {"joints-prefixed", "joints-one-hash"})
	{
		const double t = runs.time(caseName(label, mostJoints));
		std::printf("%-16s %10.1f ms %7.2f\n", label, t, random > 0.0 ? t / random : 0.0);
	}
	return 0;
}
