#include "DescriptionFile.h"
#include "SceneContext.h"

#include <hgr/Camera.h>
#include <hgr/DefaultResourceManager.h>
#include <hgr/ParticleSystem.h>
#include <hgr/ParticleSystemDescription.h>
#include <lang/Ptr.h>
#include <math/float4x4.h>
#include <support/TempFolder.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using hgr::ParticleSystem;
using hgrtest::SceneContext;

namespace
{

const float s_quarterTurn = 1.5707964f;

typedef std::vector<std::string> Log;
typedef std::vector<math::float4> Vertices;

/**
 * A particle of size 1 at (0.5, 0.25, 2) showing frame 3 of 4 (u and v 0.5, frame size
 * 0.5), with a colour whose alpha is beyond 1.
 */
ParticleSystem::Particle particle()
{
	ParticleSystem::Particle p;
	p.size = 1.f;
	p.position = math::float3(0.5f, 0.25f, 2.f);
	p.frame = 3;
	p.red = 1.f;
	p.green = 0.5f;
	p.blue = 0.25f;
	p.alpha = 2.f;
	return p;
}

/**
 * A large particle for 16-bit view-space vertices: size 40 at (100.5, 50.5, 300.5), frame
 * 3. The halves keep the truncated corners clear of rounding in turned half-axes.
 */
ParticleSystem::Particle largeParticle()
{
	ParticleSystem::Particle p;
	p.size = 40.f;
	p.position = math::float3(100.5f, 50.5f, 300.5f);
	p.frame = 3;
	return p;
}

void expectVertices(const Vertices& expected, const Vertices& actual, float tolerance = 0.f)
{
	ASSERT_EQ(expected.size(), actual.size());
	for (size_t i = 0; i < expected.size(); ++i)
		for (int c = 0; c < 4; ++c)
			EXPECT_NEAR(expected[i][c], actual[i][c], tolerance) << "vertex " << i << " component " << c;
}

/**
 * Draws hand-made emissions of a system read from a valid description (2 emissions of 2
 * particles at the most, 4 frames) on a 200 by 100 context reporting the platform, with a
 * projection that keeps x and y, puts w = z and depth (z - 1) / z, and a camera at the
 * origin looking along +z.
 */
class ParticleRenderTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;
	lang::Ptr<SceneContext> context = new SceneContext(200, 100, gr::Context::PLATFORM_GLES2);
	lang::Ptr<hgr::DefaultResourceManager> manager = new hgr::DefaultResourceManager(context);
	hgr::Camera camera;
	lang::Ptr<ParticleSystem> system;

	void SetUp() override
	{
		math::float4x4 projection(1.f);
		projection(2, 3) = -1.f;
		projection(3, 2) = 1.f;
		projection(3, 3) = 0.f;
		context->setProjection(projection);
	}

	void load(gr::Context::PlatformType platform, const hgrtest::Changes& changes = hgrtest::Changes())
	{
		context->reportedPlatform = platform;
		hgrtest::Changes counts = {{"systemmaxemissions", "2"}, {"emissionmaxparticles", "2"}};
		counts.insert(changes.begin(), changes.end());
		const std::string path = folder.write("fire.txt", hgrtest::descriptionText(counts));
		system = new ParticleSystem(context, path.c_str(), manager, "", "");
	}

	void emit(const std::vector<ParticleSystem::Particle>& particles)
	{
		ParticleSystem::Emission emission;
		for (const ParticleSystem::Particle& p : particles)
			emission.particles.add(p);
		system->addEmission(emission);
	}

	grtest::RecordingPrimitive* drawn()
	{
		system->render(context, &camera, 0);
		return context->primitives.empty() ? nullptr : context->primitives.back().ptr();
	}

	static Vertices attribute(gr::Primitive* primitive, gr::VertexFormat::DataType type)
	{
		Vertices values(static_cast<size_t>(primitive->vertexRangeEnd()));
		primitive->getVertexData(type, 0, values.data(), primitive->vertexRangeEnd());
		return values;
	}

	static uint32_t colour(gr::Primitive* primitive, int vertex)
	{
		unsigned char* data = nullptr;
		int pitch = 0;
		primitive->getVertexDataPtr(gr::VertexFormat::DT_DIFFUSE, &data, &pitch);
		uint32_t word = 0;
		std::memcpy(&word, data + vertex * pitch, sizeof(word));
		return word;
	}

	static std::vector<int> indices(gr::Primitive* primitive)
	{
		std::vector<int> values(static_cast<size_t>(primitive->indexRangeEnd()));
		primitive->getIndices(0, values.data(), primitive->indexRangeEnd());
		return values;
	}
};

// The six texture coordinates of frame 3: upper-left, upper-right, lower-right, then
// upper-left, lower-right, lower-left.
const Vertices s_frame3 = {{0.5f, 0.5f, 0.f, 0.f}, {1.f, 0.5f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f},
	{0.5f, 0.5f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}, {0.5f, 1.f, 0.f, 0.f}};

} // namespace

TEST_F(ParticleRenderTest, GLES2WritesDeviceCoordinatesWithYUpward)
{
	load(gr::Context::PLATFORM_GLES2);
	emit({particle()});
	grtest::RecordingPrimitive* primitive = drawn();
	ASSERT_NE(nullptr, primitive);
	EXPECT_EQ(gr::Context::USAGE_DYNAMIC, primitive->usage);
	EXPECT_EQ(gr::Primitive::PRIM_TRI, primitive->type());
	EXPECT_EQ(2 * 2 * 6, primitive->vertices());
	EXPECT_EQ(0, primitive->indices());
	EXPECT_EQ(system->description()->shader.ptr(), primitive->shader());
	EXPECT_EQ((Log{"getDynamicPrimitive", "begin", "setMatrix PROJTM", "beginPass 0", "render", "endPass", "end"}),
		context->log);

	// Centre (0.25, 0.125), 1/w 0.5, depth 0.5; half-size 25 pixels: 0.25 of the half
	// width (100) and 0.5 of the half height (50). The frame's (u, v) goes to the upper left.
	expectVertices({{0.f, 0.625f, 0.5f, 0.5f}, {0.5f, 0.625f, 0.5f, 0.5f}, {0.5f, -0.375f, 0.5f, 0.5f},
					   {0.f, 0.625f, 0.5f, 0.5f}, {0.5f, -0.375f, 0.5f, 0.5f}, {0.f, -0.375f, 0.5f, 0.5f}},
		attribute(primitive, gr::VertexFormat::DT_POSITION));
	expectVertices(s_frame3, attribute(primitive, gr::VertexFormat::DT_TEX0));
	// Alpha clamped to 255, red 255, green 127.5 and blue 63.75 truncated.
	for (int i = 0; i < 6; ++i)
		EXPECT_EQ(0xFFFF7F3Fu, colour(primitive, i)) << i;
}

TEST_F(ParticleRenderTest, GLES2TurnsTheQuadAndSwapsTheHalfSizesWhenTurned)
{
	load(gr::Context::PLATFORM_GLES2);
	ParticleSystem::Particle turned = particle();
	turned.rotation = s_quarterTurn;
	emit({turned});
	// A context turned a quarter reports a 100 by 200 viewport; the half sizes are swapped
	// back, so the quad is the same as on the unturned 200 by 100 one.
	context->setOrientation(gr::Context::ORIENTATION_90);
	grtest::RecordingPrimitive* primitive = drawn();
	ASSERT_NE(nullptr, primitive);
	// A = (0, 25) and B = (-25, 0) in pixels: (0, 0.5) and (-0.25, 0) in device units.
	expectVertices({{0.f, -0.375f, 0.5f, 0.5f}, {0.f, 0.625f, 0.5f, 0.5f}, {0.5f, 0.625f, 0.5f, 0.5f},
					   {0.f, -0.375f, 0.5f, 0.5f}, {0.5f, 0.625f, 0.5f, 0.5f}, {0.5f, -0.375f, 0.5f, 0.5f}},
		attribute(primitive, gr::VertexFormat::DT_POSITION), 1e-6f);
}

TEST_F(ParticleRenderTest, GLES2StretchesAlongTheVelocity)
{
	load(gr::Context::PLATFORM_GLES2);
	ParticleSystem::Particle stretched = particle();
	stretched.position = math::float3(0.f, 0.f, 2.f);
	stretched.velocity = math::float3(1.f, 0.f, 0.f);
	stretched.elasticity = 1.f;
	stretched.rotation = 1.f;
	emit({stretched});
	grtest::RecordingPrimitive* primitive = drawn();
	ASSERT_NE(nullptr, primitive);
	// Corners (-1, 0.5), (1, 0.5), (1, -0.5) at depth 2, divided by w; rotation plays no part.
	expectVertices({{0.5f, 0.25f, 0.5f, 0.5f}, {0.5f, -0.25f, 0.5f, 0.5f}, {-0.5f, -0.25f, 0.5f, 0.5f},
					   {0.5f, 0.25f, 0.5f, 0.5f}, {-0.5f, -0.25f, 0.5f, 0.5f}, {-0.5f, 0.25f, 0.5f, 0.5f}},
		attribute(primitive, gr::VertexFormat::DT_POSITION));
}

TEST_F(ParticleRenderTest, ParticlesBehindTheFrontPlaneAreLeftOut)
{
	load(gr::Context::PLATFORM_GLES2);
	ParticleSystem::Particle behind = particle();
	behind.position.z = 0.5f;
	ParticleSystem::Particle reaching = particle();
	reaching.velocity = math::float3(0.f, 0.f, 2.f);
	reaching.elasticity = 1.f;
	emit({behind, reaching});
	grtest::RecordingPrimitive* primitive = drawn();
	ASSERT_NE(nullptr, primitive);
	EXPECT_EQ(0, primitive->vertexRangeEnd()) << "a stretched corner behind the plane leaves it out too";
	EXPECT_EQ((Log{"getDynamicPrimitive"}), context->log) << "nothing to draw";
	EXPECT_EQ(0.f, system->renderMark());
}

TEST_F(ParticleRenderTest, DXWritesScreenPixelsWithYDownward)
{
	load(gr::Context::PLATFORM_DX);
	emit({particle()});
	grtest::RecordingPrimitive* primitive = drawn();
	ASSERT_NE(nullptr, primitive);
	EXPECT_EQ(gr::Context::USAGE_WRITEONLY, primitive->usage);
	EXPECT_EQ(2 * 2 * 6, primitive->vertices());
	EXPECT_EQ(gr::VertexFormat::DF_NONE, primitive->vertexFormat().getDataFormat(gr::VertexFormat::DT_POSITION));
	EXPECT_EQ((Log{"createPrimitive", "begin", "beginPass 0", "render", "endPass", "end"}), context->log);

	// Centre (100 + 100 * 0.25, 50 - 50 * 0.125) = (125, 43.75), half-size 25 pixels; the
	// frame's (u, v) goes to the upper left, which is the smaller y here.
	expectVertices({{100.f, 18.75f, 0.5f, 0.5f}, {150.f, 18.75f, 0.5f, 0.5f}, {150.f, 68.75f, 0.5f, 0.5f},
					   {100.f, 18.75f, 0.5f, 0.5f}, {150.f, 68.75f, 0.5f, 0.5f}, {100.f, 68.75f, 0.5f, 0.5f}},
		attribute(primitive, gr::VertexFormat::DT_POSITIONT));
	expectVertices(s_frame3, attribute(primitive, gr::VertexFormat::DT_TEX0));
	EXPECT_EQ(0xFFFF7F3Fu, colour(primitive, 5));
}

TEST_F(ParticleRenderTest, DXUsesTheViewportAsItIs)
{
	load(gr::Context::PLATFORM_DX);
	emit({particle()});
	// Turned, the viewport is 100 by 200: centre (50, 100), half sizes 50 and 100.
	context->setOrientation(gr::Context::ORIENTATION_90);
	grtest::RecordingPrimitive* primitive = drawn();
	ASSERT_NE(nullptr, primitive);
	const Vertices positions = attribute(primitive, gr::VertexFormat::DT_POSITIONT);
	ASSERT_EQ(6u, positions.size());
	// Centre (50 + 50 * 0.25, 100 - 100 * 0.125), half-size 0.5 * 0.5 * 50.
	EXPECT_EQ(math::float4(50.f, 75.f, 0.5f, 0.5f), positions[0]);
	EXPECT_EQ(math::float4(75.f, 100.f, 0.5f, 0.5f), positions[2]);
}

TEST_F(ParticleRenderTest, DrawsEveryEmissionInOrderIntoOnePrimitiveMadeOnce)
{
	load(gr::Context::PLATFORM_DX);
	ParticleSystem::Particle second = particle();
	second.position.x = -0.5f;
	emit({particle(), particle()});
	emit({second});
	grtest::RecordingPrimitive* primitive = drawn();
	ASSERT_NE(nullptr, primitive);
	EXPECT_EQ(18, primitive->vertexRangeEnd());
	EXPECT_EQ(75.f - 25.f, attribute(primitive, gr::VertexFormat::DT_POSITIONT)[12].x) << "the third quad";

	system->render(context, &camera, 0);
	EXPECT_EQ(1u, context->primitives.size()) << "the primitive is kept";
	EXPECT_EQ(2, std::count(context->log.begin(), context->log.end(), "render"));
}

TEST_F(ParticleRenderTest, N3DWritesViewSpaceQuadsWithIndices)
{
	load(gr::Context::PLATFORM_N3D);
	ParticleSystem::Particle offRange = largeParticle();
	offRange.position = math::float3(-100.7f, 40000.f, 300.f);
	emit({largeParticle(), offRange});
	grtest::RecordingPrimitive* primitive = drawn();
	ASSERT_NE(nullptr, primitive);
	EXPECT_EQ(gr::Context::USAGE_WRITEONLY, primitive->usage);
	EXPECT_EQ(2 * 2 * 4, primitive->vertices());
	EXPECT_EQ(2 * 2 * 6, primitive->indices());
	EXPECT_EQ(gr::VertexFormat::DF_NONE, primitive->vertexFormat().getDataFormat(gr::VertexFormat::DT_DIFFUSE));
	EXPECT_EQ((Log{"createPrimitive", "begin", "setMatrix WORLDTM", "setMatrix VIEWTM", "beginPass 0", "render",
				  "endPass", "end"}),
		context->log);

	// V - X + Y, V + X + Y, V + X - Y, V - X - Y with half-axes 20 along x and y; out of
	// range values truncate toward zero and stop at the 16-bit ends.
	expectVertices({{80.f, 70.f, 300.f, 0.f}, {120.f, 70.f, 300.f, 0.f}, {120.f, 30.f, 300.f, 0.f},
					   {80.f, 30.f, 300.f, 0.f}, {-120.f, 32767.f, 300.f, 0.f}, {-80.f, 32767.f, 300.f, 0.f},
					   {-80.f, 32767.f, 300.f, 0.f}, {-120.f, 32767.f, 300.f, 0.f}},
		attribute(primitive, gr::VertexFormat::DT_POSITION));
	// 4096 stands for 1.0.
	const Vertices frame3 = {{2048.f, 2048.f, 0.f, 0.f}, {4096.f, 2048.f, 0.f, 0.f}, {4096.f, 4096.f, 0.f, 0.f},
		{2048.f, 4096.f, 0.f, 0.f}};
	const Vertices texCoords = attribute(primitive, gr::VertexFormat::DT_TEX0);
	expectVertices(frame3, Vertices(texCoords.begin(), texCoords.begin() + 4));
	EXPECT_EQ((std::vector<int>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}), indices(primitive));
}

TEST_F(ParticleRenderTest, N3DTurnsAlignsAndStretchesTheHalfAxes)
{
	const struct
	{
		const char* what;
		bool aligned;
		void (*shape)(ParticleSystem::Particle&);
		math::float4 first;
	} cases[] = {
		{"turned a quarter: X = (0, 20), Y = (-20, 0)", false, [](ParticleSystem::Particle& p) { p.rotation = s_quarterTurn; },
			{80.f, 30.f, 300.f, 0.f}},
		{"aligned, basis turned about y: X = (0, 0, 20)", true,
			[](ParticleSystem::Particle& p) {
				p.basis.setColumn(0, math::float3(0.f, 0.f, 1.f));
				p.basis.setColumn(2, math::float3(-1.f, 0.f, 0.f));
			},
			{100.f, 70.f, 280.f, 0.f}},
		{"aligned and turned a quarter about the basis' z: X = (0, 20)", true,
			[](ParticleSystem::Particle& p) { p.rotation = s_quarterTurn; }, {80.f, 30.f, 300.f, 0.f}},
		{"stretched: X = 2 * velocity, Y = 20 * its normal", false,
			[](ParticleSystem::Particle& p) {
				p.elasticity = 2.f;
				p.velocity = math::float3(0.f, 5.f, 0.f);
			},
			{80.f, 40.f, 300.f, 0.f}},
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.what);
		load(gr::Context::PLATFORM_N3D, {{"particlealignedtousernormal", test.aligned ? "true" : "false"}});
		ParticleSystem::Particle p = largeParticle();
		test.shape(p);
		emit({p});
		grtest::RecordingPrimitive* primitive = drawn();
		ASSERT_NE(nullptr, primitive);
		expectVertices({test.first}, {attribute(primitive, gr::VertexFormat::DT_POSITION)[0]});
	}
}

TEST_F(ParticleRenderTest, WorldUpTurnsQuadsByTheCamerasRoll)
{
	// Rolled a quarter about its view axis: the world's up is the camera's +x.
	math::float3x4 rolled(0.f);
	rolled.setColumn(0, math::float3(0.f, 1.f, 0.f));
	rolled.setColumn(1, math::float3(-1.f, 0.f, 0.f));
	rolled.setColumn(2, math::float3(0.f, 0.f, 1.f));
	// Looking straight down: the world's up says nothing, the quad stays upright.
	math::float3x4 down(0.f);
	down.setColumn(0, math::float3(1.f, 0.f, 0.f));
	down.setColumn(1, math::float3(0.f, 0.f, 1.f));
	down.setColumn(2, math::float3(0.f, -1.f, 0.f));
	down.setTranslation(math::float3(0.f, 300.f, 0.f));
	const struct
	{
		const char* view;
		math::float3x4 world;
		math::float3 position;
		math::float4 first;
	} cases[] = {
		// Each position is (40.5, 40.5, 300.5) in view space.
		{"CAMERAUP", rolled, {-40.5f, 40.5f, 300.5f}, {20.f, 60.f, 300.f, 0.f}},
		{"WORLDUP", rolled, {-40.5f, 40.5f, 300.5f}, {20.f, 20.f, 300.f, 0.f}},
		{"WORLDUP", down, {40.5f, -0.5f, 40.5f}, {20.f, 60.f, 300.f, 0.f}},
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.view);
		load(gr::Context::PLATFORM_N3D, {{"textureview", test.view}});
		camera.setWorldTransform(test.world);
		ParticleSystem::Particle p = largeParticle();
		p.position = test.position;
		emit({p});
		grtest::RecordingPrimitive* primitive = drawn();
		ASSERT_NE(nullptr, primitive);
		expectVertices({test.first}, {attribute(primitive, gr::VertexFormat::DT_POSITION)[0]});
	}
}
