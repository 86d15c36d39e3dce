// The level description: "saveLevel" writes what "objects" holds into the documents
// folder, and "loadLevel" clears the world and hands a level's text to the scripts.
#include "support/WorldFixture.h"

#include <Particles.h>

#include <box2d/b2_common.h>

#include <new>

namespace
{

class LevelDescriptionTest : public gametest::HostFixture
{
protected:
	LevelDescriptionTest()
	{
		makeHost();
		// A deep comparison of two tables, as the scripts would write it.
		run("function same(a, b)\n"
			"  if _G.type(a) ~= 'table' or _G.type(b) ~= 'table' then return a == b end\n"
			"  for k, v in _G.pairs(a) do if not same(v, b[k]) then return false end end\n"
			"  for k in _G.pairs(b) do if a[k] == nil then return false end end\n"
			"  return true\n"
			"end\n");
	}

	~LevelDescriptionTest() override { b2_maxTranslation = 2.f; }

	/** Puts the text in the data folder as a level and loads it into loadedObjects. */
	void loadText(const std::string& name, const std::string& text)
	{
		writeData("levels/" + name + ".lua", text);
		run("loadLevelFile('levels/" + name + "', '') loadLevel('" + name + "')");
	}
};

/** A data folder whose lookups fail as a full memory would, while fail is set. */
class FailingOS : public frameworktest::FakeOSInterface
{
public:
	using frameworktest::FakeOSInterface::FakeOSInterface;
	bool fail = false;

	lang::String getDefaultDataPath() override
	{
		if (fail)
			throw std::bad_alloc();
		return frameworktest::FakeOSInterface::getDefaultDataPath();
	}
};

/** A world whose application finds its data through FailingOS. */
class LevelLoadingFlagTest : public gametest::WorldTest
{
protected:
	FailingOS failingOs{dataPath().c_str()};

	LevelLoadingFlagTest()
	{
		destroyHost();
		app.reset(new gametest::IdleApp(&failingOs));
		app->setDataPath("data_iphone");
		makeWorld();
	}

	~LevelLoadingFlagTest() override
	{
		destroyHost();
		app.reset();
	}
};

} // namespace

TEST_F(LevelDescriptionTest, ASavedLevelLoadsBackEqual)
{
	run("objects.theme = 'meadow'\n"
		"objects.birdCameraData = {x = 4, y = 10.5}\n"
		"objects.castleCameraData = {x = 19, y = 10, zoom = 0.75}\n"
		"objects.levelWeather = {kind = 'snow', amount = 3}\n"
		"objects.physicsToWorld = '2.5'\n"
		"objects.joints = {j = {name = 'j', type = 3, end1 = 'a', end2 = 'b', motor = true, motorSpeed = 2}}\n"
		"objects.counts = {balls = 3}\n"
		"objects.doNotWaitForMovingObjects = true\n"
		"objects.themeSprites = {{id = 'tree', x = 1}}\n"
		"objects.world = {\n"
		"  a = {name = 'a', definition = 'wood_box', x = 1, y = 2, angle = 0.5, strength = 3, mass = 9, frozen = true},\n"
		"  b = {name = 'b', definition = 'ball', x = -4, y = '7', owner = 2, startNumber = 1, xVel = 3},\n"
		"  c = {},\n"
		"  notATable = 5,\n"
		"}\n"
		"saveLevel('round')");
	const std::string text = folder.read("docs/round.lua");
	EXPECT_EQ(std::string::npos, text.find("levelWeather"));
	EXPECT_EQ(std::string::npos, text.find("mass"));

	loadText("round", text);
	EXPECT_TRUE(isTrue("loadedObjects.theme == 'meadow' and loadedObjects.physicsToWorld == 2.5"));
	EXPECT_TRUE(isTrue("same(loadedObjects.weather, objects.levelWeather)"));
	EXPECT_TRUE(isTrue("same(loadedObjects.birdCameraData, objects.birdCameraData)"));
	EXPECT_TRUE(isTrue("same(loadedObjects.castleCameraData, objects.castleCameraData)"));
	EXPECT_TRUE(isTrue("same(loadedObjects.joints, objects.joints) and same(loadedObjects.counts, objects.counts)"));
	EXPECT_TRUE(isTrue("same(loadedObjects.themeSprites, objects.themeSprites)"));
	EXPECT_TRUE(isTrue("loadedObjects.doNotWaitForMovingObjects == true"));
	EXPECT_TRUE(isTrue("same(loadedObjects.world, {\n"
		"  a = {name = 'a', definition = 'wood_box', x = 1, y = 2, angle = 0.5, strength = 3},\n"
		"  b = {name = 'b', definition = 'ball', x = -4, y = 7, angle = 0, owner = 2, startNumber = 1},\n"
		"  c = {name = '', definition = '', x = 0, y = 0, angle = 0},\n"
		"})"));

	// What was loaded, saved again, loads back the same.
	run("firstLoaded = loadedObjects\n"
		"for k in _G.pairs(objects) do objects[k] = nil end\n"
		"for k, v in _G.pairs(loadedObjects) do objects[k] = v end\n"
		"objects.levelWeather = objects.weather objects.weather = nil\n"
		"saveLevel('again')");
	loadText("again", folder.read("docs/again.lua"));
	EXPECT_TRUE(isTrue("same(loadedObjects, firstLoaded)"));
}

TEST_F(LevelDescriptionTest, SavingLeavesOutWhatIsMissingAndKeepsTheOldFileOnFailure)
{
	run("saveLevel('bare')");
	loadText("bare", folder.read("docs/bare.lua"));
	EXPECT_TRUE(isTrue("same(loadedObjects, {world = {}})"));

	folder.write("docs/keep.lua", "old");
	EXPECT_NE("", runFailure("objects.world = {[5] = {x = 1}} saveLevel('keep')"));
	EXPECT_EQ("old", folder.read("docs/keep.lua"));
	EXPECT_FALSE(folder.exists("docs/five.lua"));
	EXPECT_NE("", runFailure("objects.world = {} saveLevel('../outside')"));
	EXPECT_FALSE(folder.exists("outside.lua"));
	// Only the documents folder is written: the data folder may be read-only.
	EXPECT_FALSE(folder.exists("data/data_iphone/bare.lua"));
}

TEST_F(LevelDescriptionTest, LoadingALevelResetsWhatTheLastOneLeft)
{
	Particles* particles = host->getParticles();
	run("particleTable = {particles = {p = {sheet = 'none', sprites = {'s'}, lifeTime = 1}}}\n"
		"_G.particles.setSoftLimit(3, 0.1) _G.particles.setHardLimit(7)");
	b2_maxTranslation = 3.f;

	loadText("first", "world = {a = {x = 1}}");
	EXPECT_EQ(2.f, b2_maxTranslation);
	EXPECT_EQ(40, particles->getSoftLimit());
	EXPECT_FLOAT_EQ(0.5f, particles->getSoftLimitFactor());
	EXPECT_EQ(125, particles->getHardLimit());
	EXPECT_TRUE(isTrue("loadedObjects.world.a.x == 1"));

	// The stream was emptied: a second call hands over an empty level.
	run("loadLevel('again')");
	EXPECT_TRUE(isTrue("same(loadedObjects, {})"));
}

TEST_F(LevelLoadingFlagTest, ALoadLevelEndedByAnyFailureStillLetsContactsThrough)
{
	run("hits = 0\n"
		"function birdCollision() hits = hits + 1 end\n"
		"setPhysicsEnabled(true)");
	// Reading "blocks.lua" is the first thing that looks up the data folder.
	failingOs.fail = true;
	EXPECT_THROW(run("loadLevel('x')"), std::bad_alloc);
	failingOs.fail = false;

	run("createBox('k', '', 0, 0, 1, 4, 0, 0, 0, true, false, 0)\n"
		"createBox('p', '', -0.9, 0, 1, 1, 1, 0, 0, true, true, 0)\n"
		"setVelocity('p', 5, 0)");
	host->update(1.f / 30.f);
	EXPECT_GT(number("hits"), 0.0);
}
