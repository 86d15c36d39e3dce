// The pile scene: a static ground box 40 x 2 centred at (12, 15), two static walls
// 1 x 30 centred at (0.5, 0) and (23.5, 0), and N dynamic 1 x 1 boxes of density 1,
// box i at (1.6 + (i mod 20) x 1.05, 12 - floor(i / 20) x 1.05), falling into a pile.
//
// "Game" runs it in-process through the real script host with a script of its own:
// every frame the host's update runs with dt = 1/30 (one step of 10 velocity and 10
// position iterations), the script's "update" walks every object's published x and y
// and counts those that moved, and, with drawing, every body is drawn as a 20-pixel
// sprite through "drawGameNative" on Mesa's off-screen GL context.
//
// "Box2D" is the reference: the same scene stepped straight on a b2World with no host,
// its positions read and counted in C++ and, with drawing, the same sprite drawn for
// every body. The difference is what the host costs.
//
// One iteration is a fresh scene run for 300 frames; the time reported is process CPU
// time (Mesa's render threads included), and main prints it per frame.

#include <GameLua.h>

#include <ChunkWriter.h>
#include <PngImage.h>

#include <box2d/box2d.h>
#include <game/Anchor.h>
#include <game/LuaResources.h>
#include <game/Resources.h>
#include <game/Sprite.h>
#include <gr/RenderState2D.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>
#include <lua/LuaState.h>
#include <support/EglScreen.h>
#include <support/ScriptHost.h>

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const int WIDTH = 480;
const int HEIGHT = 320;
const int FRAMES = 300;
const float FRAME = 1.f / 30.f;
const float PIXELS_PER_UNIT = 20.f;
const int COLUMNS = 20;
const float SPACING = 1.05f;

/** Box i's centre. */
b2Vec2 boxPosition(int i)
{
	return b2Vec2(1.6f + static_cast<float>(i % COLUMNS) * SPACING, 12.f - static_cast<float>(i / COLUMNS) * SPACING);
}

/**
 * A folder of its own for the run: the box sprite's sheet (a 20 x 20 picture) and the
 * documents folder the host keeps its settings in.
 */
class Folder
{
public:
	Folder()
	{
		char pattern[] = "/tmp/zo-pile-XXXXXX";
		const char* made = mkdtemp(pattern);
		if (!made)
		{
			std::perror("mkdtemp");
			std::exit(1);
		}
		m_path = made;
		datatool::PngImage box(20, 20);
		for (int y = 0; y < 20; ++y)
		{
			for (int x = 0; x < 20; ++x)
				box.setPixel(x, y, x == 0 || y == 0 || x == 19 || y == 19 ? 0xFF5A3A1Au : 0xFFC08040u);
		}
		box.write(m_path + "/box.png");
		std::ofstream(m_path + "/box.dat", std::ios::binary)
			<< datatool::chunk::sheetFile("box.png", {{"box", 0, 0, 20, 20, 10, 10}});
		io::AppDataInputStream::setRootPath((m_path + "/").c_str());
		io::AppDataOutputStream::setRootPath((m_path + "/").c_str());
	}

	~Folder()
	{
		io::AppDataInputStream::setRootPath("");
		io::AppDataOutputStream::setRootPath("");
		for (const char* name : {"box.png", "box.dat", "settings.lua"})
			std::remove((m_path + "/" + name).c_str());
		rmdir(m_path.c_str());
	}

	const std::string& path() const { return m_path; }

private:
	std::string m_path;
};

// The host's script: the scene, and a frame that counts what moved and draws.
const char* const s_pileScript = R"(
local res = _G.res
local floor = _G.math.floor
function calculatePlaytime() end
function removeBlocks() end
function birdCollision() end
function blockCollision() end
objects.world = {}
objects.joints = {}
blockTable = {damageFactors = {}}
scoreTable = {blocks = {score = 0}}
res.setPath(folder)
res.createSpriteSheet('box.dat')
setTopLeft(0, 0)
setWorldScale(1)
createBox('ground', '', 12, 15, 40, 2, 0, 0.5, 0, true, false, 0)
createBox('wallLeft', '', 0.5, 0, 1, 30, 0, 0.5, 0, true, false, 0)
createBox('wallRight', '', 23.5, 0, 1, 30, 0, 0.5, 0, true, false, 0)
local world = objects.world
local names, lastX, lastY = {}, {}, {}
for i = 0, count - 1 do
  local name = 'b' .. i
  createBox(name, 'box', 1.6 + (i % 20) * 1.05, 12 - floor(i / 20) * 1.05, 1, 1, 1, 0.5, 0, true, false, 0)
  names[#names + 1] = name
end
moved = 0
function update()
  local m = 0
  for i = 1, #names do
    local body = world[names[i]]
    local x, y = body.x, body.y
    if x ~= lastX[i] or y ~= lastY[i] then
      m = m + 1
      lastX[i], lastY[i] = x, y
    end
  end
  moved = m
  if drawing then
    drawGameNative()
  end
end
setPhysicsEnabled(true)
)";

/** The pile in the script host. */
class HostPile
{
public:
	HostPile(const Folder& folder, gr::Context* context, int count, bool drawing) : m_script(folder.path(), context)
	{
		GameLua& host = m_script.host();
		host.setNumber("count", static_cast<float>(count));
		host.setBoolean("drawing", drawing);
		m_script.compile(s_pileScript, "pile");
	}

	void frame() { m_script.host().update(FRAME); }
	int moved() const { return static_cast<int>(m_script.host().getNumber("moved")); }

private:
	benchsupport::ScriptHost m_script;
};

/** The same pile on a bare b2World. */
class Box2DPile
{
public:
	Box2DPile(gr::Context* context, game::Sprite* sprite, int count) :
		m_world(b2Vec2(0.f, 20.f)), m_context(context), m_sprite(sprite)
	{
		addBox(b2Vec2(12.f, 15.f), 40.f, 2.f, 0.f);
		addBox(b2Vec2(0.5f, 0.f), 1.f, 30.f, 0.f);
		addBox(b2Vec2(23.5f, 0.f), 1.f, 30.f, 0.f);
		for (int i = 0; i < count; ++i)
			m_boxes.push_back(addBox(boxPosition(i), 1.f, 1.f, 1.f));
		m_last.assign(m_boxes.size(), b2Vec2(NAN, NAN));
	}

	void frame()
	{
		m_world.Step(FRAME, 10, 10);
		m_world.ClearForces();
		int moved = 0;
		for (size_t i = 0; i < m_boxes.size(); ++i)
		{
			const b2Vec2 p = m_boxes[i]->GetPosition();
			if (p.x != m_last[i].x || p.y != m_last[i].y)
			{
				++moved;
				m_last[i] = p;
			}
		}
		m_moved = moved;
		if (!m_sprite)
			return;
		gr::RenderState2D& state = m_context->getRenderState2D();
		state.scale = math::float2(1.f, 1.f);
		state.translation = math::float2(0.f, 0.f);
		state.pivot = math::float2(static_cast<float>(m_sprite->getPivotX()), static_cast<float>(m_sprite->getPivotY()));
		const game::Anchor pivot(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
		for (b2Body* box : m_boxes)
		{
			const float angle = box->GetAngle();
			state.angle = angle;
			state.rotation[0][0] = std::cos(angle);
			state.rotation[0][1] = std::sin(angle);
			state.rotation[1][0] = -std::sin(angle);
			state.rotation[1][1] = std::cos(angle);
			m_sprite->draw(m_context, box->GetPosition().x * PIXELS_PER_UNIT, box->GetPosition().y * PIXELS_PER_UNIT,
				pivot);
		}
	}

	int moved() const { return m_moved; }

private:
	b2World m_world;
	gr::Context* m_context;
	game::Sprite* m_sprite;
	std::vector<b2Body*> m_boxes;
	std::vector<b2Vec2> m_last;
	int m_moved = 0;

	b2Body* addBox(const b2Vec2& centre, float width, float height, float density)
	{
		b2BodyDef def;
		def.type = density == 0.f ? b2_staticBody : b2_dynamicBody;
		def.position = centre;
		def.angularDamping = 1.f;
		b2Body* body = m_world.CreateBody(&def);
		b2PolygonShape shape;
		shape.SetAsBox(width * 0.5f, height * 0.5f);
		b2FixtureDef fixture;
		fixture.shape = &shape;
		fixture.density = density;
		fixture.friction = 0.5f;
		body->CreateFixture(&fixture);
		return body;
	}
};

/** Runs frames of a pile, with the frame's clear, present and wait when it draws. */
template <class Pile>
void runFrames(Pile& pile, gr::Context* context, bool drawing)
{
	for (int f = 0; f < FRAMES; ++f)
	{
		if (drawing)
			context->clear(0xFF87CEEB, true, true, false);
		pile.frame();
		if (drawing)
		{
			context->present();
			glFinish();
		}
	}
}

/** Pixels of the last frame in the boxes' fill colour: the drawing side must show them. */
int boxPixels()
{
	std::vector<unsigned char> rgba(static_cast<size_t>(WIDTH) * HEIGHT * 4);
	glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
	int count = 0;
	for (size_t i = 0; i < rgba.size(); i += 4)
	{
		if (std::abs(rgba[i] - 0xC0) < 24 && std::abs(rgba[i + 1] - 0x80) < 24 && std::abs(rgba[i + 2] - 0x40) < 24)
			++count;
	}
	return count;
}

/** Iterations of a fresh pile run for FRAMES frames each; making and ending the pile is not timed. */
template <class MakePile>
void runPiles(benchmark::State& state, gr::Context* context, bool drawing, MakePile makePile)
{
	int moved = 0;
	for (auto _ : state)
	{
		state.PauseTiming();
		auto pile = makePile();
		state.ResumeTiming();
		runFrames(*pile, context, drawing);
		state.PauseTiming();
		if (drawing && boxPixels() == 0)
		{
			state.SkipWithError("no box was drawn");
			return;
		}
		moved = pile->moved();
		pile.reset();
		state.ResumeTiming();
	}
	state.counters["moved_at_end"] = moved;
}

void Game(benchmark::State& state)
{
	const int count = static_cast<int>(state.range(0));
	const bool drawing = state.range(1) != 0;
	Folder folder;
	benchsupport::EglScreen screen(WIDTH, HEIGHT);
	try
	{
		runPiles(state, screen.context, drawing, [&] {
			return std::unique_ptr<HostPile>(new HostPile(folder, screen.context, count, drawing));
		});
	}
	catch (const lang::Exception& e)
	{
		state.SkipWithError(e.getMessage().format().c_str());
	}
}

void Box2D(benchmark::State& state)
{
	const int count = static_cast<int>(state.range(0));
	const bool drawing = state.range(1) != 0;
	Folder folder;
	benchsupport::EglScreen screen(WIDTH, HEIGHT);
	// The sprite comes through the resources, as the host's does.
	lang::Ptr<lua::LuaState> lua = new lua::LuaState;
	lang::Ptr<game::LuaResources> resources = new game::LuaResources(lua, screen.context);
	resources->getResources()->setPath(folder.path().c_str());
	resources->getResources()->createSpriteSheet("box.dat", false);
	game::Sprite* sprite = drawing ? resources->getResources()->getSprite("box") : nullptr;
	runPiles(state, screen.context, drawing,
		[&] { return std::unique_ptr<Box2DPile>(new Box2DPile(screen.context, sprite, count)); });
}

void sizes(benchmark::internal::Benchmark* b)
{
	b->ArgNames({"n", "draw"});
	for (int drawing : {0, 1})
	{
		for (int count : {200, 500, 1000})
			b->Args({count, drawing});
	}
	b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
}

BENCHMARK(Game)->Apply(sizes);
BENCHMARK(Box2D)->Apply(sizes);

/** The console table, and each run's CPU time per iteration kept by its full name. */
class CpuTimes : public benchmark::ConsoleReporter
{
public:
	void ReportRuns(const std::vector<Run>& runs) override
	{
		ConsoleReporter::ReportRuns(runs);
		for (const Run& run : runs)
		{
			if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
				m_times[run.benchmark_name()] = run.GetAdjustedCPUTime();
		}
	}

	/** In the benchmark's unit (milliseconds); 0 when it did not run. */
	double time(const std::string& name) const
	{
		const auto found = m_times.find(name);
		return found != m_times.end() ? found->second : 0.0;
	}

private:
	std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
	// As in the sprite benchmark: Mesa's large blocks stay in the heap, so no side pays
	// page faults for the other's frees.
	mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
	mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	CpuTimes runs;
	benchmark::RunSpecifiedBenchmarks(&runs);
	benchmark::Shutdown();
	std::printf("\nCPU ms per frame (process CPU, %d frames from a fresh scene):\n", FRAMES);
	std::printf("%6s %6s %10s %10s %8s\n", "N", "draw", "game", "Box2D", "ratio");
	for (int drawing : {0, 1})
	{
		for (int count : {200, 500, 1000})
		{
			const std::string args = "/n:" + std::to_string(count) + "/draw:" + std::to_string(drawing) +
				"/iterations:3/process_time";
			const double game = runs.time("Game" + args) / FRAMES;
			const double box2d = runs.time("Box2D" + args) / FRAMES;
			std::printf("%6d %6s %10.3f %10.3f %8.2f\n", count, drawing ? "yes" : "no", game, box2d,
				box2d > 0.0 ? game / box2d : 0.0);
		}
	}
	return 0;
}
