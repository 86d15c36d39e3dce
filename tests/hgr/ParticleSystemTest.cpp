/*
 * Checks particle systems and the manager's cache of them against a recording context, so no
 * graphics device is needed. The fixture writes a description file into a temporary folder and a
 * system is built from it, directly or through the manager. The tests then look at the system's
 * state, the description it shares with its copies, reference counts, and the context's lists of
 * requested textures, shaders and logged calls. Emissions are put in by hand through addEmission.
 * The order of calls matters where requests are counted, because the manager keeps what it has
 * loaded and the context's lists grow until a test clears them.
 */
#include "DescriptionFile.h"
#include "SceneContext.h"

#include <hgr/Camera.h>
#include <hgr/DefaultResourceManager.h>
#include <hgr/Globals.h>
#include <hgr/ParticleSystem.h>
#include <hgr/ParticleSystemDescription.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>
#include <support/TempFolder.h>
#include <gtest/gtest.h>
#include <cfloat>
#include <string>
#include <utility>
#include <vector>

using hgr::ParticleSystem;
using hgrtest::Changes;
using hgrtest::SceneContext;

namespace
{

typedef std::vector<std::string> Names;

/** An emission of n particles showing the given frame. */
ParticleSystem::Emission emissionOf(int n, int frame = 0)
{
	ParticleSystem::Emission emission;
	// One particle is filled in and copied n times. With n of 0 the emission has no particles, yet
	// addEmission accepts it and it takes up a place among the system's emissions.
	ParticleSystem::Particle particle;
	particle.frame = frame;
	particle.size = 1.f;
	particle.position = math::float3(0.f, 0.f, 5.f);
	for (int i = 0; i < n; ++i)
		emission.particles.add(particle);
	return emission;
}

// Members are built in the order they are declared, and the manager is constructed from the
// context, so the context has to stay above it. Destruction runs the other way round and releases
// the manager first.
class ParticleSystemTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;
	lang::Ptr<SceneContext> context = new SceneContext(200, 100, gr::Context::PLATFORM_GLES2);
	lang::Ptr<hgr::DefaultResourceManager> manager = new hgr::DefaultResourceManager(context);

	/** Writes a description file below the temporary folder and returns its path. */
	std::string write(const std::string& name, const Changes& changes = Changes())
	{
		return folder.write(name, hgrtest::descriptionText(changes));
	}

	// Goes past the manager's particle system cache, so each call reads the file and makes a new
	// description. The path is the same every time: a second call in one test overwrites the first
	// file.
	lang::Ptr<ParticleSystem> load(const Changes& changes = Changes())
	{
		return new ParticleSystem(context, write("fx/fire.txt", changes).c_str(), manager, "", "");
	}

	// The current manager is global and would carry its cached textures into the next test, as the
	// one used in WithoutAManagerTheCurrentOneIsUsed would.
	void TearDown() override { hgr::Globals::cleanup(); }
};

} // namespace

TEST_F(ParticleSystemTest, LoadingAttachesTextureAndShaderFromTheFilesFolder)
{
	const std::string path = write("fx/fire.txt");
	// A plain pointer is enough here, because the manager's cache holds the reference that keeps
	// the system alive.
	ParticleSystem* system = manager->getParticleSystem(path.c_str(), "", "");
	EXPECT_EQ(lang::String(path.c_str()), system->name());
	EXPECT_EQ(0x91, system->flags());
	// The description says just "fire.png" and "glow"; both come out with the folder of the
	// description file in front.
	EXPECT_EQ(Names{folder.file("fx/fire.png")}, context->loads);
	EXPECT_EQ(Names{folder.file("fx/glow")}, context->shaderNames);

	ParticleSystem::Description* description = system->description();
	ASSERT_NE(nullptr, description->texture.ptr());
	ASSERT_NE(nullptr, description->shader.ptr());
	const auto* shader = static_cast<grtest::RecordingShader*>(description->shader.ptr());
	EXPECT_EQ(description->texture.ptr(), shader->getTexture("BASEMAP"));

	// Restarted: the run state drawn from the description, no emissions, no primitive.
	EXPECT_EQ(-FLT_MAX, system->renderMark());
	EXPECT_EQ(5.f, system->stopTime());
	// The file gives this value as "RANGE 2 2". Equal ends leave one possible result, so a drawn
	// value can be compared exactly.
	EXPECT_EQ(2.f, system->lifeTime());
	EXPECT_EQ(math::float3(0.f, 1.f, 0.f), system->userNormalBasis().getColumn(2));
	EXPECT_TRUE(system->emissions().empty());
	EXPECT_EQ(nullptr, system->primitive());
	EXPECT_TRUE(context->log.empty());
}

TEST_F(ParticleSystemTest, GivenFoldersReplaceTheFilesFolder)
{
	// This call is needed for the file it writes. Its own texture and shader requests are cleared
	// away so that the lists below hold those of the second system alone.
	load();
	context->loads.clear();
	context->shaderNames.clear();
	// One folder ends in a slash and the other does not, yet both paths come out with exactly one:
	// "tex/fire.png" and "shaders/glow".
	ParticleSystem system(context, folder.file("fx/fire.txt").c_str(), manager, "tex/", "shaders");
	EXPECT_EQ(Names{"tex/fire.png"}, context->loads);
	EXPECT_EQ(Names{"shaders/glow"}, context->shaderNames);
}

TEST_F(ParticleSystemTest, WithoutAManagerTheCurrentOneIsUsed)
{
	ParticleSystem system(context, write("fx/fire.txt").c_str(), nullptr, "", "");
	// Building the system has already brought the current manager into being, so no context has to
	// be passed to fetch it.
	hgr::ResourceManager* current = hgr::DefaultResourceManager::get(nullptr);
	EXPECT_NE(manager.ptr(), current);
	EXPECT_EQ(system.description()->texture.ptr(), current->getTexture(folder.file("fx/fire.png").c_str()))
		<< "the texture came from the current manager's cache";
}

TEST_F(ParticleSystemTest, TheCacheGivesItsInstanceFirstAndCopiesAfter)
{
	const std::string path = write("fx/fire.txt");
	// Kept as a plain pointer on purpose: an lang::Ptr would add a reference, and the count of 1
	// below would no longer show the cache's own.
	ParticleSystem* cached = manager->getParticleSystem(path.c_str(), "", "");
	EXPECT_EQ(1, cached->referenceCount()) << "kept by the cache";

	// The entry is filled now, so this request yields a clone. The cache does not hold it, and it
	// is deleted when this pointer lets go.
	lang::Ptr<ParticleSystem> copy = manager->getParticleSystem(path.c_str(), "", "");
	EXPECT_NE(cached, copy.ptr());
	EXPECT_EQ(1, copy->referenceCount()) << "a copy belongs to the caller alone";
	EXPECT_EQ(cached->description(), copy->description());

	// Another folder and suffix, the same base name: a copy, and the file is never read.
	lang::Ptr<ParticleSystem> other = manager->getParticleSystem(folder.file("other/fire.prop").c_str(), "", "");
	EXPECT_NE(cached, other.ptr());
	EXPECT_EQ(cached->description(), other->description());
	EXPECT_FALSE(folder.exists("other/fire.prop"));
	// Three requests led to one texture and one shader, since the copies take over the finished
	// description and look nothing up.
	EXPECT_EQ(1u, context->loads.size());
	EXPECT_EQ(1u, context->shaderNames.size());
}

TEST_F(ParticleSystemTest, AFailedLoadLeavesTheEntryEmptyAndTheNextRequestLoads)
{
	// Builds the path without creating the file, so the first request fails on opening it.
	const std::string path = folder.file("fx/smoke.txt");
	EXPECT_THROW(manager->getParticleSystem(path.c_str(), "", ""), io::IOException);
	// Entries are keyed by the base name, "smoke" for "fx/smoke.txt". The key survives the failure
	// but holds no system, which is why the later requests read the file again and do not get a
	// clone.
	EXPECT_TRUE(manager->hasParticleSystemEntry("smoke"));

	folder.write("fx/smoke.txt", hgrtest::descriptionText({{"textureframes", "2"}}));
	try
	{
		manager->getParticleSystem(path.c_str(), "", "");
		FAIL() << "an invalid description loaded";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ("Invalid value in \"" + path + "\": TextureFrames=2 (not square of integer)",
			e.getMessage().format().c_str());
	}
	EXPECT_TRUE(context->loads.empty()) << "no texture is looked up for an invalid file";

	folder.write("fx/smoke.txt", hgrtest::descriptionText());
	// The same path now leads to a valid file. Had either failure been remembered as a result,
	// this call would throw or return nothing.
	ParticleSystem* system = manager->getParticleSystem(path.c_str(), "", "");
	EXPECT_EQ(1, system->referenceCount()) << "loaded and cached at last";
}

TEST_F(ParticleSystemTest, TheFrameTableLaysFramesOutInRows)
{
	// Frames fill a square of side sqrt(frames), row by row. For 16 frames the side is 4 and the
	// size 1/4; frame 5 is column 5 % 4 = 1 in row 5 / 4 = 1, giving (0.25, 0.25). For 9 frames,
	// frame 7 is column 1 in row 2, giving (1/3, 2/3).
	const struct
	{
		const char* frames;
		float size;
		int frame;
		float u;
		float v;
	} cases[] = {{"16", 0.25f, 5, 0.25f, 0.25f}, {"25", 0.2f, 24, 0.8f, 0.8f}, {"1", 1.f, 0, 0.f, 0.f},
		{"4", 0.5f, 1, 0.5f, 0.f}, {"9", 1.f / 3.f, 7, 1.f / 3.f, 2.f / 3.f}};
	for (const auto& test : cases)
	{
		lang::Ptr<ParticleSystem> system = load({{"textureframes", test.frames}});
		const ParticleSystem::Description* description = system->description();
		EXPECT_FLOAT_EQ(test.size, description->frameSize) << test.frames;
		// The table is flat, with u at 2 * frame and v right after it, hence two numbers a frame.
		EXPECT_EQ(2 * description->textureFrames, description->frameOffsets.size());
		EXPECT_FLOAT_EQ(test.u, description->frameOffsets[2 * test.frame]) << test.frames;
		EXPECT_FLOAT_EQ(test.v, description->frameOffsets[2 * test.frame + 1]) << test.frames;
	}
}

TEST_F(ParticleSystemTest, CopiesShareTheDescriptionAndOutliveTheOriginal)
{
	lang::Ptr<ParticleSystem> original = load();
	// Gives the original something the copy must not take over; without it the check for empty
	// emissions would prove nothing.
	original->addEmission(emissionOf(1));
	lang::Ptr<hgr::Node> node = original->clone();
	lang::Ptr<ParticleSystem> copy = dynamic_cast<ParticleSystem*>(node.ptr());
	ASSERT_NE(nullptr, copy.ptr());
	EXPECT_EQ(original->description(), copy->description());
	EXPECT_EQ(original->name(), copy->name());
	EXPECT_TRUE(copy->emissions().empty()) << "a copy starts restarted";
	EXPECT_EQ(-FLT_MAX, copy->renderMark());

	ParticleSystem::Description* description = original->description();
	// The clone is held by both node and copy, so node has to go as well before the copy is the
	// last owner. The description's count of 1 is then the copy's reference.
	original = nullptr;
	node = nullptr;
	EXPECT_EQ(1, description->referenceCount());
	EXPECT_NE(nullptr, copy->description()->texture.ptr());
	EXPECT_NE(nullptr, copy->description()->shader.ptr());
	EXPECT_EQ(8, copy->description()->frameOffsets.size());
}

/** The particle storage of every emission slot, used or not: its address and room. */
std::vector<std::pair<const ParticleSystem::Particle*, int>> particleStorage(const ParticleSystem& system)
{
	std::vector<std::pair<const ParticleSystem::Particle*, int>> slots;
	const lang::Array<ParticleSystem::Emission>& emissions = system.emissions();
	// Runs to the capacity and reads through data(), because after a load or a restart the size is
	// 0 and the slots of interest lie beyond it. Comparing two of these lists shows whether a
	// block was moved or resized.
	for (int i = 0; i < emissions.capacity(); ++i)
		slots.emplace_back(emissions.data()[i].particles.data(), emissions.data()[i].particles.capacity());
	return slots;
}

TEST_F(ParticleSystemTest, StorageForTheMaximumCountsIsReservedAndReused)
{
	// A few of both, then one emission with very many particles, then very many emissions with one
	// particle: each limit is stretched while the other is at its smallest.
	const struct
	{
		const char* emissions;
		const char* particles;
	} cases[] = {{"3", "40"}, {"1", "10922"}, {"10922", "1"}};
	for (const auto& c : cases)
	{
		const int maxEmissions = std::stoi(c.emissions);
		const int maxParticles = std::stoi(c.particles);
		lang::Ptr<ParticleSystem> system = load({{"systemmaxemissions", c.emissions}, {"emissionmaxparticles", c.particles}});
		EXPECT_TRUE(system->emissions().empty());
		ASSERT_GE(system->emissions().capacity(), maxEmissions) << c.emissions;
		const auto reserved = particleStorage(*system);
		for (int i = 0; i < maxEmissions; ++i)
			ASSERT_GE(reserved[size_t(i)].second, maxParticles) << "slot " << i << " of " << c.emissions;

		// Emissions up to the maximum, a restart and a copy's own reservation change no block.
		system->addEmission(emissionOf(maxParticles));
		// With a maximum of 1 the emission just added has filled the system, and a second one
		// would throw.
		if (maxEmissions > 1)
			system->addEmission(emissionOf(1, 3));
		EXPECT_EQ(maxParticles, system->emissions()[0].particles.size());
		EXPECT_EQ(reserved, particleStorage(*system)) << c.emissions;
		// A restart empties the list but has to keep the blocks, so that emissions added
		// afterwards need no new memory.
		system->restart();
		EXPECT_TRUE(system->emissions().empty());
		EXPECT_EQ(reserved, particleStorage(*system)) << c.emissions;

		// The copy shares the description but not the storage, so it has to make a reservation of
		// its own.
		lang::Ptr<ParticleSystem> copy = static_cast<ParticleSystem*>(system->clone());
		EXPECT_GE(copy->emissions().capacity(), maxEmissions);
		EXPECT_GE(particleStorage(*copy)[0].second, maxParticles);
	}
}

TEST_F(ParticleSystemTest, ALoadNamesTheNodeAfterItsFileFirst)
{
	lang::Ptr<ParticleSystem> system = load();
	const std::string broken = folder.write("fx/broken.txt", hgrtest::descriptionText({{"textureframes", "2"}}));
	// The frame count of 2 makes the load fail after the name was set. The system therefore
	// carries the name of the file that failed, not of the one it was first loaded from.
	EXPECT_THROW(system->load(context, broken.c_str(), manager, "", ""), io::IOException);
	EXPECT_STREQ(broken.c_str(), system->name().c_str());
}

TEST_F(ParticleSystemTest, AddEmissionRefusesWhatTheSystemCannotHold)
{
	lang::Ptr<ParticleSystem> system = load({{"systemmaxemissions", "2"}, {"emissionmaxparticles", "2"}});
	EXPECT_THROW(system->addEmission(emissionOf(3)), lang::Exception) << "too many particles";
	EXPECT_THROW(system->addEmission(emissionOf(1, 4)), lang::Exception) << "4 frames: 0 to 3";
	EXPECT_THROW(system->addEmission(emissionOf(1, -1)), lang::Exception);
	// Both limits are met exactly: two particles of at most two, and frame 3 as the last of four.
	// The three refused emissions before it used up no place, so two still fit.
	system->addEmission(emissionOf(2, 3));
	system->addEmission(emissionOf(0));
	EXPECT_THROW(system->addEmission(emissionOf(1)), lang::Exception) << "too many emissions";
	EXPECT_EQ(2, system->emissions().size());
}

TEST_F(ParticleSystemTest, RenderDrawsOnlyForItsPriorityAndOnlyWithEmissions)
{
	lang::Ptr<ParticleSystem> system = load();
	hgr::Camera camera;
	// The context's shaders have priority 0 unless a test changes it, so 0 is the pass this system
	// belongs to. The emptiness of the system is what stops this call.
	system->render(context, &camera, 0);
	EXPECT_EQ(-FLT_MAX, system->renderMark()) << "no emissions: untouched";

	system->addEmission(emissionOf(1));
	system->render(context, &camera, 1);
	EXPECT_EQ(-FLT_MAX, system->renderMark()) << "another pass's priority: untouched";
	EXPECT_TRUE(context->log.empty());

	system->render(context, &camera, 0);
	EXPECT_EQ(0.f, system->renderMark());
	EXPECT_FALSE(context->log.empty());
}

TEST_F(ParticleSystemTest, PlatformsWithoutARendererDrawNothing)
{
	// The GL ES 1.1 back end, and numbers no back end has.
	for (gr::Context::PlatformType platform :
		{gr::Context::PLATFORM_OGLES, static_cast<gr::Context::PlatformType>(6)})
	{
		// Set before the load, so the system sees this platform from its construction to its
		// rendering.
		context->reportedPlatform = platform;
		lang::Ptr<ParticleSystem> system = load();
		system->addEmission(emissionOf(1));
		hgr::Camera camera;
		system->render(context, &camera, 0);
		// The mark moves on as it does after a real draw, although no primitive is made and
		// nothing reaches the log.
		EXPECT_EQ(0.f, system->renderMark());
		EXPECT_EQ(nullptr, system->primitive());
		EXPECT_TRUE(context->log.empty()) << platform;
	}
}

TEST_F(ParticleSystemTest, ShadersAreListedAndTheBoundStaysAllCovering)
{
	lang::Ptr<ParticleSystem> system = load();
	lang::Array<gr::Shader*> shaders;
	system->getShaders(shaders);
	// The second call shows that shaders are appended: the array is not emptied first, and the
	// same shader may appear twice.
	system->getShaders(shaders);
	ASSERT_EQ(2, shaders.size());
	EXPECT_EQ(system->description()->shader.ptr(), shaders[1]);
	// The radius stays at its huge fixed value, whatever the particles do, and is not worked out
	// from their positions.
	system->computeBound();
	EXPECT_EQ(1e10f, system->boundRadius());
}

TEST_F(ParticleSystemTest, ReleasingTheManagerReleasesItsSystems)
{
	const std::string path = write("fx/fire.txt");
	ParticleSystem* cached = manager->getParticleSystem(path.c_str(), "", "");
	// The second reference, next to the cached system's own. It lets the test watch the
	// description after the system is gone.
	lang::Ptr<ParticleSystem::Description> description = cached->description();
	EXPECT_EQ(2, description->referenceCount());
	manager = nullptr;
	EXPECT_EQ(1, description->referenceCount()) << "the cached system went with the manager";
	EXPECT_EQ(1, frameworktest::NamedTexture::sm_live) << "its texture lives on in the description";
}
