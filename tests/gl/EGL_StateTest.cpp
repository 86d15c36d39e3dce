/*
 * Verifies EGL_State, the record of GL state that lets a setter skip a call when the value is
 * already in place. The tests work on the shared sm_current, counting logged calls and, where the
 * effect matters, asking GL directly. The record is right only while it matches GL, so they also
 * cover its starting values, state kept separately for each texture unit, and names that are
 * deleted while still recorded as bound.
 */
#include "GLTest.h"

#include <math/float4x4.h>
#include <functional>
#include <string>
#include <vector>

using gltest::GLCallLog;
using gltest::GLTest;

namespace
{

class EGL_StateTest : public GLTest
{
};

// Two steps run on a fresh record, and the number of times one GL function was called after each.
struct CacheCase
{
	const char* what;
	std::function<void(EGL_State&)> first;
	std::function<void(EGL_State&)> second;
	const char* call;
	int callsAfterFirst;
	// A running total that includes the first step: 1 after the first and 1 after both means the
	// second call was suppressed.
	int callsAfterBoth;
};

// Builds an identity matrix with the offsets in its last column. Elements are addressed as (row,
// column).
math::float4x4 translation(float x, float y)
{
	math::float4x4 m(1.f);
	m(0, 3) = x;
	m(1, 3) = y;
	return m;
}

} // namespace

TEST_F(EGL_StateTest, IssuesAGLCallOnlyWhenTheRecordDiffers)
{
	// The counts also pin down the starting record. Disabling blend at the start sends nothing
	// because it is recorded as off, and the viewport starts as the box from -10000 with size
	// 20000, so any real viewport goes out the first time.
	const std::vector<CacheCase> cases = {
		{"first depth function always goes out", [](EGL_State& s) { s.setDepthFunc(GL_LESS); },
			[](EGL_State& s) { s.setDepthFunc(GL_LESS); }, "glDepthFunc", 1, 1},
		{"multisampling starts enabled", [](EGL_State& s) { s.enable(GL_MULTISAMPLE); },
			[](EGL_State& s) { s.disable(GL_MULTISAMPLE); }, "glDisable", 0, 1},
		{"dither starts disabled", [](EGL_State& s) { s.disable(GL_DITHER); },
			[](EGL_State& s) { s.enable(GL_DITHER); }, "glEnable", 0, 1},
		{"blend starts disabled", [](EGL_State& s) { s.disable(GL_BLEND); },
			[](EGL_State& s) { s.disable(GL_BLEND); }, "glDisable", 0, 0},
		{"repeated enable", [](EGL_State& s) { s.enable(GL_CULL_FACE); },
			[](EGL_State& s) { s.enable(GL_CULL_FACE); }, "glEnable", 1, 1},
		{"blend function pair", [](EGL_State& s) { s.setBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); },
			[](EGL_State& s) { s.setBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }, "glBlendFunc", 1, 1},
		{"blend function starts ONE, ZERO", [](EGL_State& s) { s.setBlendFunc(GL_ONE, GL_ZERO); },
			[](EGL_State& s) { s.setBlendFunc(GL_SRC_ALPHA, GL_ZERO); }, "glBlendFunc", 0, 1},
		{"front face starts CCW", [](EGL_State& s) { s.setFrontFace(GL_CCW); },
			[](EGL_State& s) { s.setFrontFace(GL_CW); }, "glFrontFace", 0, 1},
		{"line width starts 1", [](EGL_State& s) { s.setLineWidth(1.f); },
			[](EGL_State& s) { s.setLineWidth(2.f); }, "glLineWidth", 0, 1},
		{"depth mask starts on", [](EGL_State& s) { s.setDepthMask(true); },
			[](EGL_State& s) { s.setDepthMask(false); }, "glDepthMask", 0, 1},
		{"clear colour compares all four", [](EGL_State& s) { s.setClearColor(0.f, 0.f, 0.f, 0.f); },
			[](EGL_State& s) { s.setClearColor(0.f, 0.f, 0.f, 1.f); }, "glClearColor", 0, 1},
		{"first viewport goes out", [](EGL_State& s) { s.setViewport(0, 0, 32, 48); },
			[](EGL_State& s) { s.setViewport(0, 0, 32, 48); }, "glViewport", 1, 1},
		{"viewport equal to the start box", [](EGL_State& s) { s.setViewport(-10000, -10000, 20000, 20000); },
			[](EGL_State& s) { s.setViewport(0, 0, 20000, 20000); }, "glViewport", 0, 1},
		{"first scissor box goes out", [](EGL_State& s) { s.setScissor(1, 2, 3, 4); },
			[](EGL_State& s) { s.setScissor(1, 2, 3, 4); }, "glScissor", 1, 1},
		{"active texture starts at unit 0", [](EGL_State& s) { s.setActiveTexture(GL_TEXTURE0); },
			[](EGL_State& s) { s.setActiveTexture(GL_TEXTURE1); }, "glActiveTexture", 0, 1},
		{"binding is per unit", [](EGL_State& s) { s.bindTexture(0); },
			[](EGL_State& s) { s.setActiveTexture(GL_TEXTURE1); s.bindTexture(0); }, "glBindTexture", 0, 0},
		{"client arrays start off", [](EGL_State& s) { s.setClientState(GL_VERTEX_ARRAY, false); },
			[](EGL_State& s) { s.setClientState(GL_VERTEX_ARRAY, true); }, "glEnableClientState", 0, 1},
		{"texture coordinate arrays follow the client unit", [](EGL_State& s) { s.setClientState(GL_TEXTURE_COORD_ARRAY, true); },
			[](EGL_State& s) { s.setClientActiveTexture(GL_TEXTURE1); s.setClientState(GL_TEXTURE_COORD_ARRAY, true); },
			"glEnableClientState", 1, 2},
		{"buffer bindings start at 0", [](EGL_State& s) { s.bindBuffer(GL_ARRAY_BUFFER, 0); },
			[](EGL_State& s) { s.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0); }, "glBindBuffer", 0, 0},
		{"same projection twice", [](EGL_State& s) { s.loadMatrix(GL_PROJECTION, translation(1, 2)); },
			[](EGL_State& s) { s.loadMatrix(GL_PROJECTION, translation(1, 2)); }, "glLoadMatrixf", 1, 1},
		{"identity model-view is already loaded", [](EGL_State& s) { s.loadMatrix(GL_MODELVIEW, EGL_State::IDENTITY); },
			[](EGL_State& s) { s.loadMatrix(GL_MODELVIEW, translation(1, 0)); }, "glLoadMatrixf", 0, 1},
	};
	for (const CacheCase& c : cases)
	{
		SCOPED_TRACE(c.what);
		// Returns the record to its starting values without touching GL. The two may then
		// disagree, which does not affect this test because it counts calls and not their effect.
		EGL_State::sm_current = EGL_State();
		GLCallLog::clear();
		c.first(EGL_State::sm_current);
		EXPECT_EQ(GLCallLog::count(c.call), c.callsAfterFirst) << GLCallLog::dump();
		c.second(EGL_State::sm_current);
		EXPECT_EQ(GLCallLog::count(c.call), c.callsAfterBoth) << GLCallLog::dump();
	}
}

TEST_F(EGL_StateTest, MatrixModeGoesOutOnlyWhenAMatrixDoes)
{
	EGL_State& state = EGL_State::sm_current;
	state.loadMatrix(GL_PROJECTION, translation(1, 2));
	state.loadMatrix(GL_PROJECTION, translation(1, 2));
	state.loadMatrix(GL_MODELVIEW, translation(3, 4));

	const std::vector<gltest::GLCall>& calls = GLCallLog::calls();
	// Three loads give four calls: mode and matrix for the projection, nothing for its repeat,
	// then mode and matrix for the model-view. The assertion stops the test before the indexing
	// below could run past the end.
	ASSERT_EQ(calls.size(), 4u) << GLCallLog::dump();
	EXPECT_EQ(calls[0].name, "glMatrixMode");
	EXPECT_EQ(calls[0].args[0], GL_PROJECTION);
	EXPECT_EQ(calls[1].name, "glLoadMatrixf");
	EXPECT_EQ(calls[2].name, "glMatrixMode");
	EXPECT_EQ(calls[2].args[0], GL_MODELVIEW);
	EXPECT_EQ(calls[3].name, "glLoadMatrixf");

	// GL holds the matrices by columns: the translation lands in elements 12 to 14.
	GLfloat projection[16];
	glGetFloatv(GL_PROJECTION_MATRIX, projection);
	EXPECT_EQ(projection[12], 1.f);
	EXPECT_EQ(projection[13], 2.f);
	// Element 3 would hold the x offset if the matrix were sent by rows.
	EXPECT_EQ(projection[3], 0.f);
}

TEST_F(EGL_StateTest, TextureMatrixOfUnit1UsesItsOwnSlot)
{
	EGL_State& state = EGL_State::sm_current;
	state.setActiveTexture(GL_TEXTURE1);
	state.loadMatrix(GL_TEXTURE, translation(0.5f, 0.25f));

	// Slot 3 is the texture matrix of unit 1 and slot 2 that of unit 0, which must remain the
	// identity.
	EXPECT_EQ(state.m_matrices[3](0, 3), 0.5f);
	// Compares all sixteen floats, 64 bytes, at once.
	EXPECT_EQ(std::memcmp(state.m_matrices[2].data(), EGL_State::IDENTITY.data(), 64), 0);

	GLfloat unit1[16];
	// GL returns the texture matrix of the active unit, which is still unit 1 here.
	glGetFloatv(GL_TEXTURE_MATRIX, unit1);
	EXPECT_EQ(unit1[12], 0.5f);
	EXPECT_EQ(unit1[13], 0.25f);
}

TEST_F(EGL_StateTest, AMissingCapabilityCountsAsOff)
{
	EGL_State& state = EGL_State::sm_current;
	// What a destroyed context leaves behind: an empty table.
	state.m_capabilities.clear();
	// A new record lists multisampling as on and would send nothing. With the entry missing it
	// counts as off, so the call goes out.
	state.enable(GL_MULTISAMPLE);
	state.disable(GL_BLEND);
	EXPECT_EQ(GLCallLog::count("glEnable"), 1);
	EXPECT_EQ(GLCallLog::count("glDisable"), 0);
	// Disabling a missing capability makes no GL call but still adds its entry to the table.
	EXPECT_TRUE(state.m_capabilities.containsKey(GL_BLEND));
}

TEST_F(EGL_StateTest, TexturingSwitchIsKeyedPerUnit)
{
	EGL_State& state = EGL_State::sm_current;
	state.enableTexture2D(1);
	state.enableTexture2D(0);
	// Unit 1 is already recorded as on, so this third request adds no glEnable and the count stays
	// at 2.
	state.enableTexture2D(1);

	EXPECT_EQ(GLCallLog::count("glEnable"), 2) << GLCallLog::dump();
	// The record's key is GL_TEXTURE_2D plus the unit number. GL knows no such capability, so the
	// check against GL below selects the unit and asks for plain GL_TEXTURE_2D.
	EXPECT_TRUE(state.isEnabled(GL_TEXTURE_2D + 1));
	glActiveTexture(GL_TEXTURE1);
	EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
	glActiveTexture(GL_TEXTURE0);
}

TEST_F(EGL_StateTest, DeletedNamesLeaveNoCachedBinding)
{
	EGL_State& state = EGL_State::sm_current;
	GLuint texture = 0;
	glGenTextures(1, &texture);
	state.setActiveTexture(GL_TEXTURE1);
	// The same texture is bound on two units, so forgetting it has to clear both entries and not
	// just that of the active unit.
	state.bindTexture(texture);
	state.setActiveTexture(GL_TEXTURE0);
	state.bindTexture(texture);
	GLuint buffer = 0;
	glGenBuffers(1, &buffer);
	state.bindBuffer(GL_ARRAY_BUFFER, buffer);

	glDeleteTextures(1, &texture);
	// Deleting a bound name makes GL revert the binding to 0, and the record has to follow.
	// Otherwise it would still claim the old name is bound.
	state.forgetTexture(texture);
	glDeleteBuffers(1, &buffer);
	state.forgetBuffer(buffer);

	EXPECT_EQ(state.m_boundTexture[0], 0u);
	EXPECT_EQ(state.m_boundTexture[1], 0u);
	EXPECT_EQ(state.m_arrayBuffer, 0u);
	// The driver may hand the same names out again; binding them must reach GL.
	GLCallLog::clear();
	state.bindTexture(texture);
	state.bindBuffer(GL_ARRAY_BUFFER, buffer);
	EXPECT_EQ(GLCallLog::count("glBindTexture"), 1);
	EXPECT_EQ(GLCallLog::count("glBindBuffer"), 1);
	// Leaves GL and the record agreeing on 0 rather than on names that were deleted above.
	state.bindTexture(0);
	state.bindBuffer(GL_ARRAY_BUFFER, 0);
}
