/*
 * Checks the global resource manager slot and the caches behind it. One group of tests installs,
 * replaces and releases managers through get, set and the Globals calls, and counts live objects
 * to see who still owns what. The other group builds a manager of its own over a recording context
 * and compares the list of files it asked for, in order, with the expected one. Failures are
 * staged by naming files in the context's failing set.
 */
#include "RecordingContext.h"
#include <hgr/DefaultResourceManager.h>
#include <hgr/Globals.h>
#include <lang/Exception.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using frameworktest::EmptyCubeTexture;
using frameworktest::NamedTexture;
using frameworktest::RecordingContext;
using hgr::DefaultResourceManager;

namespace
{

/** A manager that counts how many of its kind are alive. */
class CountedManager : public DefaultResourceManager
{
public:
	// Goes up in the constructor and down in the destructor, so 0 means that the last reference to
	// every such manager has been dropped.
	static int sm_live;
	explicit CountedManager(gr::Context* context) : DefaultResourceManager(context) { ++sm_live; }
	~CountedManager() override { --sm_live; }
};

int CountedManager::sm_live = 0;

typedef std::vector<std::string> Names;

class ResourceManagerTest : public ::testing::Test
{
protected:
	lang::Ptr<RecordingContext> context = new RecordingContext(320, 480, gr::Context::ORIENTATION_270);

	void TearDown() override
	{
		// The count is checked after the cleanup, because a manager still installed at the end of
		// a test is released by it.
		hgr::Globals::cleanup();
		EXPECT_EQ(0, CountedManager::sm_live);
	}
};

} // namespace

TEST_F(ResourceManagerTest, GetMakesOneManagerOverTheFirstContextOnly)
{
	hgr::ResourceManager* first = DefaultResourceManager::get(context);
	ASSERT_NE(nullptr, first);
	lang::Ptr<RecordingContext> other = new RecordingContext(320, 480, gr::Context::ORIENTATION_0);
	// A manager exists by now, so the context passed here is ignored and not used to make a second
	// one.
	EXPECT_EQ(first, DefaultResourceManager::get(other));
	first->getTexture("wood.png");
	EXPECT_EQ(Names{"wood.png"}, context->loads) << "the manager loads through the first context";
	EXPECT_TRUE(other->loads.empty());
}

TEST_F(ResourceManagerTest, SetReplacesReleasesAndKeepsTheSameManagerAlive)
{
	CountedManager* manager = new CountedManager(context);
	DefaultResourceManager::set(manager);
	// The slot holds the manager's one reference. If that were dropped before the new one is
	// taken, the manager would be deleted while being installed, and the count would fall to 0.
	DefaultResourceManager::set(manager);
	EXPECT_EQ(1, CountedManager::sm_live) << "installing the current manager again keeps it";
	EXPECT_EQ(manager, DefaultResourceManager::get(nullptr));

	// After this line the manager pointer is dangling; the test goes on with the counter and the
	// new manager alone.
	DefaultResourceManager::set(nullptr);
	EXPECT_EQ(0, CountedManager::sm_live);
	hgr::ResourceManager* fresh = DefaultResourceManager::get(context);
	EXPECT_NE(nullptr, fresh);
	EXPECT_EQ(nullptr, dynamic_cast<CountedManager*>(fresh)) << "a later get makes a new default manager";
}

TEST_F(ResourceManagerTest, CleanupReleasesTheManagerItsTexturesAndTheSlotOnce)
{
	DefaultResourceManager::set(new CountedManager(context));
	DefaultResourceManager::get(nullptr)->getTexture("a.png");
	DefaultResourceManager::get(nullptr)->getTexture("b.png");
	EXPECT_EQ(2, NamedTexture::sm_live);
	hgr::Globals::cleanup();
	EXPECT_EQ(nullptr, hgr::Globals::get());
	EXPECT_EQ(0, CountedManager::sm_live);
	EXPECT_EQ(0, NamedTexture::sm_live);
	// The second call finds nothing to release and must leave the slot empty without failing.
	hgr::Globals::cleanup();
	EXPECT_EQ(nullptr, hgr::Globals::get());
	EXPECT_NE(nullptr, DefaultResourceManager::get(context)) << "get after cleanup starts over";
	EXPECT_NE(nullptr, hgr::Globals::get());
}

TEST_F(ResourceManagerTest, InitStartsAnEmptyRecord)
{
	DefaultResourceManager::set(new CountedManager(context));
	// Starting a new record drops the one before it together with its manager. Unlike after
	// cleanup, there is a record afterwards, but with no manager in it.
	hgr::Globals::init();
	EXPECT_EQ(0, CountedManager::sm_live);
	ASSERT_NE(nullptr, hgr::Globals::get());
	EXPECT_EQ(nullptr, hgr::Globals::get()->resourceManager.ptr());
}

TEST_F(ResourceManagerTest, TextureLoadsOnceAndStaysCached)
{
	DefaultResourceManager manager(context);
	gr::Texture* first = manager.getTexture("images/wood.png");
	EXPECT_EQ(first, manager.getTexture("images/wood.png"));
	EXPECT_EQ(Names{"images/wood.png"}, context->loads);
	EXPECT_EQ(lang::String("images/wood.png"), first->getName());
}

TEST_F(ResourceManagerTest, FailedLoadFallsBackToTheTextureOfTheBaseName)
{
	DefaultResourceManager manager(context);
	gr::Texture* wood = manager.getTexture("wood");
	// The full path fails and the manager turns to the base name, "wood". That texture is already
	// cached, so the list shows two loads and not three.
	context->failing.insert("fx/wood.png");
	EXPECT_EQ(wood, manager.getTexture("fx/wood.png"));
	EXPECT_EQ((Names{"wood", "fx/wood.png"}), context->loads);
}

TEST_F(ResourceManagerTest, BaseNameEntryRemembersTheFirstFileTried)
{
	DefaultResourceManager manager(context);
	context->failing = {"a/wood.png", "b/wood.png"};
	EXPECT_THROW(manager.getTexture("a/wood.png"), lang::Exception);
	EXPECT_TRUE(manager.hasTextureEntry("a/wood.png"));
	EXPECT_TRUE(manager.hasTextureEntry("wood"));
	EXPECT_THROW(manager.getTexture("b/wood.png"), lang::Exception);
	// The first request tries "a/wood.png" for its own entry and again for the entry "wood", which
	// notes that file. The second tries "b/wood.png", then falls back to "wood" and so to
	// "a/wood.png" once more.
	EXPECT_EQ((Names{"a/wood.png", "a/wood.png", "b/wood.png", "a/wood.png"}), context->loads);

	context->failing.clear();
	// The texture's name tells that the file itself was loaded and that the fallback was not used.
	gr::Texture* texture = manager.getTexture("b/wood.png");
	EXPECT_EQ(lang::String("b/wood.png"), texture->getName()) << "a failed load is tried again";
}

TEST_F(ResourceManagerTest, PlainNameThatFailsIsTriedTwice)
{
	DefaultResourceManager manager(context);
	context->failing = {"rock"};
	EXPECT_THROW(manager.getTexture("rock"), lang::Exception);
	// The base name of "rock" is "rock" itself, so the fallback asks for the same file again.
	EXPECT_EQ((Names{"rock", "rock"}), context->loads);
}

TEST_F(ResourceManagerTest, SuffixOverrideReplacesExactlyTheLastFourBytes)
{
	DefaultResourceManager manager(context);
	EXPECT_EQ(lang::String("wood.png"), manager.getTextureSystemFilename("wood.png"));
	manager.setTextureExtension(".pvr");
	// The cut is by length and looks for no dot: "abcde" loses "bcde" and becomes "a.pvr". Names
	// of four bytes or fewer come back unchanged, as there would be nothing left in front of the
	// suffix.
	const struct
	{
		const char* name;
		const char* file;
	} cases[] = {{"wood.png", "wood.pvr"}, {"a/b.c/x.tga", "a/b.c/x.pvr"}, {"abcd", "abcd"}, {"a.pn", "a.pn"},
		{"abcde", "a.pvr"}, {"", ""}};
	for (const auto& c : cases)
		EXPECT_EQ(lang::String(c.file), manager.getTextureSystemFilename(c.name)) << c.name;
}

TEST_F(ResourceManagerTest, CubeTextureFailureKeepsTheKeyAndTriesAgain)
{
	DefaultResourceManager manager(context);
	EXPECT_THROW(manager.getCubeTexture("sky.dds"), lang::Exception);
	// The key stays in the map without a texture, and such an entry counts as not loaded, so the
	// next request goes to the context again.
	EXPECT_TRUE(manager.hasCubeTextureEntry("sky.dds"));
	EXPECT_THROW(manager.getCubeTexture("sky.dds"), lang::Exception);
	EXPECT_EQ((Names{"sky.dds", "sky.dds"}), context->cubeLoads);
}

TEST_F(ResourceManagerTest, CubeTexturesAreCachedByNameAndReleasedWithTheManager)
{
	context->makesCubeTextures = true;
	{
		// The inner scope ends the manager's life before the last check, which then sees whether
		// its cache let go of both textures.
		DefaultResourceManager manager(context);
		gr::CubeTexture* sky = manager.getCubeTexture("sky.dds");
		ASSERT_NE(nullptr, sky);
		EXPECT_EQ(sky, manager.getCubeTexture("sky.dds"));
		EXPECT_NE(sky, manager.getCubeTexture("sea.dds"));
		EXPECT_EQ((Names{"sky.dds", "sea.dds"}), context->cubeLoads);
		EXPECT_EQ(2, EmptyCubeTexture::sm_live);
	}
	EXPECT_EQ(0, EmptyCubeTexture::sm_live);
}

TEST_F(ResourceManagerTest, ShadersAreNeverCached)
{
	DefaultResourceManager manager(context);
	EXPECT_THROW(manager.getShader("fx/glow.fx", 0), lang::Exception);
	EXPECT_THROW(manager.getShader("fx/glow.fx", 0), lang::Exception);
	// Two requests for one name made two shaders, so nothing was kept from the first.
	EXPECT_EQ(2, context->shadersMade);
}
