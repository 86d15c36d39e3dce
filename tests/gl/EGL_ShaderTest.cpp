/*
 * Runs the default shaders against real GL and checks what a pass leaves behind: blend factors,
 * capability switches, texture bindings, the current colour and the pixels drawn. Shaders are made
 * by name from the context's templates; clones share blend and sort with their template but keep
 * their own colours. Parameters are set first and take effect in beginPass. Because EGL_State
 * filters out repeated calls, the tests compare GL's own values, the record and the call log, and
 * helpers that switch the texture unit switch it back.
 */
#include "GLTest.h"
#include "QuadDrawer.h"

#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_Shader_Default.h>
#include <gr/ogles/EGL_Texture.h>
#include <gr/ogles/EGL_createContext.h>
#include <gr/Texture.h>
#include <lang/Ptr.h>
#include <math/float4.h>
#include <string>

using gltest::GLCallLog;
using gltest::GLTest;
using gltest::Pixel;

namespace
{

class EGL_ShaderTest : public GLTest
{
protected:
	void SetUp() override
	{
		GLTest::SetUp();
		m_context = static_cast<gr::EGL_Context*>(gr::EGL_createContext(DEVICE_WIDTH, DEVICE_HEIGHT, gr::Context::ORIENTATION_0, nullptr));
	}

	void TearDown() override
	{
		m_context = nullptr;
		GLTest::TearDown();
	}

	// Creates a shader and stores a reference in m_shaders, so the raw pointer handed back stays
	// valid for the whole test. The cast is unchecked and relies on the name belonging to a
	// default shader.
	gr::EGL_Shader_Default* shader(const char* name)
	{
		gr::Shader* s = m_context->createShader(name, 0);
		m_shaders.push_back(s);
		return static_cast<gr::EGL_Shader_Default*>(s);
	}

	/** A 1x1 texture holding one A8B8G8R8 texel. */
	lang::Ptr<gr::Texture> texel(int r, int g, int b, int a)
	{
		lang::Ptr<gr::Texture> texture = m_context->createTexture(1, 1, 0, gr::SurfaceFormat::A8B8G8R8, nullptr, 0);
		const unsigned char pixel[4] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
			static_cast<unsigned char>(b), static_cast<unsigned char>(a)};
		texture->blt(0, 0, pixel, 4, 0, 1, 1, gr::SurfaceFormat::A8B8G8R8, nullptr, gr::SurfaceFormat());
		return texture;
	}

	/** Queries one texture unit and restores the active unit, so the state record stays true. */
	static bool unitEnabled(int unit)
	{
		GLint active = 0;
		glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
		glActiveTexture(GL_TEXTURE0 + unit);
		const bool enabled = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
		glActiveTexture(active);
		return enabled;
	}

	// Reads the bound texture name from GL itself, with the same save and restore of the active
	// unit as unitEnabled.
	static unsigned int unitBinding(int unit)
	{
		GLint active = 0;
		glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
		glActiveTexture(GL_TEXTURE0 + unit);
		GLint bound = 0;
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
		glActiveTexture(active);
		return static_cast<unsigned int>(bound);
	}

	lang::Ptr<gr::EGL_Context> m_context;
	std::vector<lang::Ptr<gr::Shader>> m_shaders;
};

} // namespace

TEST_F(EGL_ShaderTest, TemplatesSetTheirFixedFunctionStates)
{
	struct Case
	{
		const char* name;
		int flags;
		GLenum blendSource;
		GLenum blendDestination;
	};
	const Case cases[] = {
		{"unlit-plain", 0x1000, GL_ONE, GL_ZERO},
		{"unlit-tex", 0x4000, GL_ONE, GL_ZERO},
		{"unlit-tex-alpha", 0xC000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
		{"diff-plain", 0x3000, GL_ONE, GL_ZERO},
		{"diff-tex", 0x6000, GL_ONE, GL_ZERO},
		{"diff-tex-alpha", 0xB000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
		{"sprite", 0x1C000, GL_ONE, GL_ZERO},
		{"sprite-alpha", 0x1C000, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
		{"sprite-straightalpha", 0x1C000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
		{"sprite-plain", 0x19000, GL_ONE, GL_ZERO},
		{"sprite-alphaplain", 0x19000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
		{"lines-debug", 0x9000, GL_ONE, GL_ZERO},
	};
	// The table above is in template order, because entry i is compared with template i. A
	// template added or moved needs the same change there.
	const lang::Array<lang::Ptr<gr::EGL_Shader>>& templates = m_context->shaderTemplates();
	ASSERT_EQ(templates.size(), 12);
	lang::Ptr<gr::Texture> texture = texel(255, 255, 255, 255);
	for (int i = 0; i < 12; ++i)
	{
		const Case& c = cases[i];
		SCOPED_TRACE(c.name);
		EXPECT_EQ(std::string(templates[i]->name().c_str()), c.name);
		gr::EGL_Shader_Default* s = shader(c.name);
		EXPECT_EQ(s->flags(), c.flags);
		s->setTexture("BASEMAP", texture);
		s->setVector("DIFFUSEC", math::float4(1, 1, 1, 1));
		s->begin();
		s->beginPass(0);
		GLint source = 0, destination = 0;
		glGetIntegerv(GL_BLEND_SRC, &source);
		glGetIntegerv(GL_BLEND_DST, &destination);
		// The pair ONE, ZERO simply replaces the target, so blending is expected to be off. The
		// factors are then not compared, since GL may still hold those of an earlier shader.
		const bool blends = c.blendSource != GL_ONE || c.blendDestination != GL_ZERO;
		EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, blends);
		if (blends)
		{
			EXPECT_EQ(GLenum(source), c.blendSource);
			EXPECT_EQ(GLenum(destination), c.blendDestination);
		}
		// Three bits switch a feature on: 0x1000 colour material, 0x2000 lighting and 0x4000
		// texturing. Two switch one off: 0x8000 the depth test and 0x10000 culling. So 0x1C000 is
		// textured, with neither depth test nor culling.
		EXPECT_EQ(glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE, (c.flags & 0x1000) != 0);
		EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, (c.flags & 0x2000) != 0);
		EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, (c.flags & 0x8000) == 0);
		EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, (c.flags & 0x10000) == 0);
		EXPECT_EQ(unitEnabled(0), (c.flags & 0x4000) != 0);
		s->endPass();
		s->end();
	}
}

TEST_F(EGL_ShaderTest, SpriteAlphaBlendsPremultipliedColour)
{
	struct Case
	{
		const char* shader;
		Pixel expected;
	};
	// Texel (128, 0, 0, 128) over opaque blue (0, 0, 255, 255).
	const Case cases[] = {
		{"sprite-alpha", {128, 0, 127, 255}},
		{"sprite-straightalpha", {64, 0, 127, 191}},
		{"sprite", {128, 0, 0, 128}},
	};
	lang::Ptr<gr::Texture> texture = texel(128, 0, 0, 128);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.shader);
		// Each case starts again from opaque blue, because the quad blends with what is already
		// there.
		m_context->clear(0xFF0000FF, true, true, false);
		gr::EGL_Shader_Default* s = shader(c.shader);
		s->setTexture("BASEMAP", texture);
		s->setVector("DIFFUSEC", math::float4(1, 1, 1, 1));
		gltest::Quad quad;
		quad.textured = true;
		gltest::drawQuad(m_context, s, quad);
		EXPECT_TRUE(gltest::near(devicePixel(10, 10), c.expected, 1)) << ::testing::PrintToString(devicePixel(10, 10));
	}
}

TEST_F(EGL_ShaderTest, CurrentColourFollowsColourMaterial)
{
	struct Case
	{
		const char* shader;
		float expected[4];
	};
	const Case cases[] = {
		{"unlit-plain", {1.f, 0.f, 0.f, 0.5f}},
		{"unlit-tex", {1.f, 1.f, 1.f, 1.f}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.shader);
		gr::EGL_Shader_Default* s = shader(c.shader);
		s->setVector("DIFFUSEC", math::float4(1.f, 0.f, 0.f, 0.5f));
		// The alpha factor must not reach the current colour: the expected alpha is the 0.5 of
		// DIFFUSEC, not 0.25. For unlit-tex, which lacks the colour material flag, the colour is
		// white whatever DIFFUSEC says.
		s->setFloat("ALPHA_FACTOR", 0.5f);
		s->beginPass(0);
		GLfloat colour[4];
		glGetFloatv(GL_CURRENT_COLOR, colour);
		for (int i = 0; i < 4; ++i)
			EXPECT_FLOAT_EQ(colour[i], c.expected[i]);
	}
}

TEST_F(EGL_ShaderTest, TexturesBindOnlyWithTheTextureFlag)
{
	lang::Ptr<gr::Texture> texture = texel(1, 2, 3, 4);
	const unsigned int name = static_cast<gr::EGL_Texture*>(texture.ptr())->textureName();
	struct Case
	{
		const char* shader;
		bool setBaseMap;
		unsigned int bound;
	};
	// Order matters here: the first case leaves the texture bound, so the second proves that a
	// pass without a base map unbinds it. In the third a base map is set, but the shader has no
	// texture flag.
	const Case cases[] = {{"unlit-tex", true, name}, {"unlit-tex", false, 0}, {"unlit-plain", true, 0}};
	for (const Case& c : cases)
	{
		gr::EGL_Shader_Default* s = shader(c.shader);
		if (c.setBaseMap)
			s->setTexture("BASEMAP", texture);
		s->beginPass(0);
		// The record and GL are both checked, since a mismatch would make later binds be skipped
		// wrongly.
		EXPECT_EQ(EGL_State::sm_current.m_boundTexture[0], c.bound);
		EXPECT_EQ(unitBinding(0), c.bound);
	}
}

TEST_F(EGL_ShaderTest, ClonesShareBlendAndSortButNotColours)
{
	gr::EGL_Shader_Default* a = shader("unlit-plain");
	gr::EGL_Shader_Default* b = shader("unlit-plain");
	a->setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	EXPECT_EQ(b->blendSource(), static_cast<unsigned int>(GL_SRC_ALPHA));
	// Template 0 is the unlit-plain template that both clones come from, so the change made
	// through one clone shows there too.
	EXPECT_EQ(static_cast<gr::EGL_Shader_Default*>(m_context->shaderTemplates()[0].ptr())->blendDestination(),
		static_cast<unsigned int>(GL_ONE_MINUS_SRC_ALPHA));

	m_context->m_cameraPosition = math::float4(0, 0, 0, 0);
	a->setVector(gr::Shader::PARAM_CAMERAP, math::float4(1, 2, 3, 1));
	// The camera position reaches the context only when the shared sort is back to front. The
	// first call is therefore ignored, and the same call works once the other clone has set the
	// sort.
	EXPECT_EQ(m_context->m_cameraPosition, math::float4(0, 0, 0, 0));
	b->setSort(gr::Shader::SORT_BACKTOFRONT);
	EXPECT_EQ(a->sort(), gr::Shader::SORT_BACKTOFRONT);
	a->setVector(gr::Shader::PARAM_CAMERAP, math::float4(1, 2, 3, 1));
	EXPECT_EQ(m_context->m_cameraPosition, math::float4(1, 2, 3, 1));

	a->setVector("DIFFUSEC", math::float4(0, 1, 0, 1));
	b->setVector("DIFFUSEC", math::float4(0, 0, 1, 1));
	// Set last, the blue of the other clone would show here if colours were shared.
	a->beginPass(0);
	GLfloat colour[4];
	glGetFloatv(GL_CURRENT_COLOR, colour);
	EXPECT_EQ(colour[1], 1.f);
	EXPECT_EQ(colour[2], 0.f);
	// Blend and sort belong to every clone of the template: put them back for the other tests.
	a->setBlend(GL_ONE, GL_ZERO);
	a->setSort(gr::Shader::SORT_NONE);
}

TEST_F(EGL_ShaderTest, RepeatedPassOnlyRepeatsColourEnvironmentAndLight)
{
	lang::Ptr<gr::Texture> texture = texel(9, 9, 9, 9);
	struct Case
	{
		const char* shader;
		bool secondTexture;
		// The GL calls expected from a second identical pass, in order. All else must be filtered
		// out by the state record.
		std::vector<std::string> repeated;
	};
	const Case cases[] = {
		{"unlit-plain", false, {"glColor4f"}},
		{"sprite-alpha", true, {"glColor4f", "glTexEnvi", "glTexEnvi", "glTexEnvi", "glTexEnvi"}},
		{"diff-tex", false, {"glColor4f", "glLightfv", "glLightfv", "glLightfv", "glLightfv", "glMaterialfv"}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.shader);
		gr::EGL_Shader_Default* s = shader(c.shader);
		s->setTexture("BASEMAP", texture);
		if (c.secondTexture)
			s->setTexture("BASEMAP1", texture);
		s->beginPass(0);
		// Drops the calls of the first pass, which depend on the state left by the previous case.
		GLCallLog::clear();
		s->beginPass(0);
		std::vector<std::string> names;
		for (const gltest::GLCall& call : GLCallLog::calls())
			names.push_back(call.name);
		EXPECT_EQ(names, c.repeated);
	}
}
