/*
 * Exercises primitives made by a real EGL_Context, from creation through locking and drawing to
 * deletion. Dynamic primitives draw from client arrays, while static ones upload to buffer objects
 * when a write lock ends. Results are read in three places: the GL call log, GL's own state, and
 * the EGL_State record that suppresses repeated calls. Tests that call GL directly must bring it
 * back in line with that record. Each test gets a new context and one sprite-plain shader, which
 * has to be set before render.
 */
#include "GLTest.h"
#include "QuadDrawer.h"

#include <gr/GraphicsException.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_Primitive.h>
#include <gr/ogles/EGL_createContext.h>
#include <lang/Ptr.h>
#include <math/float4.h>

using gltest::GLCallLog;
using gltest::GLTest;
using gltest::Pixel;

namespace
{

class EGL_PrimitiveTest : public GLTest
{
protected:
	void SetUp() override
	{
		GLTest::SetUp();
		m_context = static_cast<gr::EGL_Context*>(gr::EGL_createContext(DEVICE_WIDTH, DEVICE_HEIGHT, gr::Context::ORIENTATION_0, nullptr));
		m_shader = m_context->createShader("sprite-plain", 0);
	}

	// Releases in the reverse order of SetUp: the shader before the context that created it, and
	// both before the base fixture is torn down.
	void TearDown() override
	{
		m_shader = nullptr;
		m_context = nullptr;
		GLTest::TearDown();
	}

	static gr::VertexFormat spriteFormat()
	{
		gr::VertexFormat format;
		format.addPosition(gr::VertexFormat::DF_V3_32);
		format.addTextureCoordinate(gr::VertexFormat::DF_V2_32);
		format.addDiffuse(gr::VertexFormat::DF_V4_8);
		return format;
	}

	// Returns the first logged call of that name, or null when there is none. The pointer refers
	// to an entry of the log itself, so use it before the log is cleared or more GL calls are
	// recorded.
	const gltest::GLCall* findCall(const char* name) const
	{
		for (const gltest::GLCall& call : GLCallLog::calls())
			if (call.name == name)
				return &call;
		return nullptr;
	}

	lang::Ptr<gr::EGL_Context> m_context;
	lang::Ptr<gr::Shader> m_shader;
};

} // namespace

TEST_F(EGL_PrimitiveTest, DynamicPrimitiveDrawsFromClientArraysAndCounts)
{
	lang::Ptr<gr::Primitive> primitive = m_context->createPrimitive(gr::Primitive::PRIM_TRI, spriteFormat(), 6, 0,
		gr::Context::USAGE_DYNAMIC);
	primitive->setShader(m_shader);
	m_context->statistics.reset();
	GLCallLog::clear();
	primitive->render();

	const gltest::GLCall* draw = findCall("glDrawArrays");
	ASSERT_NE(draw, nullptr);
	EXPECT_EQ(draw->args, (std::vector<double>{GL_TRIANGLES, 0, 6}));
	// Each component has its own tightly packed array, so the stride is the size of one element:
	// three floats are 12 bytes, two floats 8, and four colour bytes 4.
	EXPECT_EQ(findCall("glVertexPointer")->args, (std::vector<double>{3, GL_FLOAT, 12}));
	EXPECT_EQ(findCall("glTexCoordPointer")->args, (std::vector<double>{2, GL_FLOAT, 8}));
	EXPECT_EQ(findCall("glColorPointer")->args, (std::vector<double>{4, GL_UNSIGNED_BYTE, 4}));
	// Asks GL rather than the log, because an array left enabled would be read by the next draw
	// even if that draw supplies no data for it.
	EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
	EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
	EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
	EXPECT_EQ(m_context->statistics.renderedPoints, 6);
	EXPECT_EQ(m_context->statistics.renderedTriangles, 4);
	EXPECT_EQ(m_context->statistics.renderedPrimitives, 1);
}

TEST_F(EGL_PrimitiveTest, ComponentTypesFollowTheStoredSize)
{
	struct Case
	{
		gr::VertexFormat::DataFormat normal;
		GLenum type;
	};
	const Case cases[] = {{gr::VertexFormat::DF_V3_8, GL_BYTE}, {gr::VertexFormat::DF_V3_16, GL_SHORT},
		{gr::VertexFormat::DF_V3_32, GL_FLOAT}};
	for (const Case& c : cases)
	{
		gr::VertexFormat format;
		format.addPosition(gr::VertexFormat::DF_V3_32);
		format.setDataFormat(gr::VertexFormat::DT_NORMAL, c.normal);
		lang::Ptr<gr::Primitive> primitive = m_context->createPrimitive(gr::Primitive::PRIM_TRI, format, 3, 0,
			gr::Context::USAGE_DYNAMIC);
		primitive->setShader(m_shader);
		GLCallLog::clear();
		primitive->render();
		ASSERT_NE(findCall("glNormalPointer"), nullptr);
		// glNormalPointer takes no component count, so its first argument is the type, unlike the
		// other pointer calls.
		EXPECT_EQ(findCall("glNormalPointer")->args[0], c.type);
	}
}

TEST_F(EGL_PrimitiveTest, TwoTextureSetsLeaveNoArrayEnabled)
{
	gr::VertexFormat format = spriteFormat();
	format.addTextureCoordinate(gr::VertexFormat::DF_V2_32);
	lang::Ptr<gr::Primitive> primitive = m_context->createPrimitive(gr::Primitive::PRIM_TRI, format, 3, 0,
		gr::Context::USAGE_DYNAMIC);
	primitive->setShader(m_shader);
	primitive->render();
	for (int unit = 0; unit < 2; ++unit)
	{
		// The texture coordinate switch belongs to the active client unit, so each unit must be
		// selected before it is queried.
		glClientActiveTexture(GL_TEXTURE0 + unit);
		EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << unit;
	}
	// The loop changed the client unit behind the record's back. Without this, a later request for
	// the recorded unit would be skipped while GL stayed on unit 1.
	glClientActiveTexture(EGL_State::sm_current.m_clientActiveTexture);
}

TEST_F(EGL_PrimitiveTest, TextureCoordinateScaleBiasBecomesTheTextureMatrix)
{
	lang::Ptr<gr::Primitive> primitive = m_context->createPrimitive(gr::Primitive::PRIM_TRI, spriteFormat(), 3, 0,
		gr::Context::USAGE_DYNAMIC);
	primitive->setShader(m_shader);
	// The vector holds the scale, then the u bias and the v bias. A coordinate of (1, 1) becomes
	// (2.5, 2.25).
	primitive->setVertexTextureCoordinateScaleBias(math::float4(2.f, 0.5f, 0.25f, 0.f));
	primitive->render();
	GLfloat m[16];
	glMatrixMode(GL_TEXTURE);
	glGetFloatv(GL_TEXTURE_MATRIX, m);
	// Puts back the recorded matrix mode after the direct glMatrixMode call, so that the next
	// cached load reaches the right matrix.
	glMatrixMode(EGL_State::sm_current.m_matrixModeSet);
	// (u, v) -> (2u + 0.5, 2v + 0.25), by columns.
	EXPECT_EQ(m[0], 2.f);
	EXPECT_EQ(m[5], 2.f);
	EXPECT_EQ(m[12], 0.5f);
	EXPECT_EQ(m[13], 0.25f);

	primitive->setVertexTextureCoordinateScaleBias(math::float4(1.f, 0.f, 0.f, 0.f));
	GLCallLog::clear();
	primitive->render();
	primitive->render();
	// The first render replaces the scaled matrix by the identity. The second finds the identity
	// already recorded and loads nothing.
	EXPECT_EQ(GLCallLog::count("glLoadMatrixf"), 1);
}

TEST_F(EGL_PrimitiveTest, BufferedPrimitiveUploadsOnWriteUnlockAndDrawsFromBuffers)
{
	gr::VertexFormat format;
	format.addPosition(gr::VertexFormat::DF_V3_32);
	format.addDiffuse(gr::VertexFormat::DF_V4_8);
	lang::Ptr<gr::Primitive> primitive = m_context->createPrimitive(gr::Primitive::PRIM_TRI, format, 4, 6,
		gr::Context::USAGE_STATIC);
	// The left half of the screen in green.
	const math::float4 positions[4] = {math::float4(-1, 1, 0, 1), math::float4(0, 1, 0, 1), math::float4(-1, -1, 0, 1),
		math::float4(0, -1, 0, 1)};
	const math::float4 colours[4] = {math::float4(0, 255, 0, 255), math::float4(0, 255, 0, 255),
		math::float4(0, 255, 0, 255), math::float4(0, 255, 0, 255)};
	const int indices[6] = {0, 1, 2, 2, 1, 3};
	struct Case
	{
		int lockType;
		int uploads;
	};
	// A full write lock uploads positions, colours and indices, hence 3. With LOCK_VERTICESONLY
	// the index upload drops out, leaving 2, and a read lock uploads nothing.
	const Case cases[] = {{gr::ContextObject::LOCK_WRITE, 3}, {gr::ContextObject::LOCK_WRITE | gr::ContextObject::LOCK_VERTICESONLY, 2},
		{gr::ContextObject::LOCK_READ, 0}};
	for (const Case& c : cases)
	{
		GLCallLog::clear();
		{
			// The upload happens when the lock is destroyed at the closing brace, so the count has
			// to be taken after this scope. The cases write the same values, which keeps the
			// picture drawn below independent of the last lock type.
			gr::ContextObject::Lock lock(primitive, static_cast<gr::ContextObject::LockType>(c.lockType));
			primitive->setVertexPositions(0, positions, 4);
			primitive->setVertexDiffuseColors(0, colours, 4);
			primitive->setIndices(0, indices, 6);
		}
		EXPECT_EQ(GLCallLog::count("glBufferData"), c.uploads) << c.lockType;
	}

	m_context->clear(0xFF000000, true, true, false);
	primitive->setShader(m_shader);
	m_shader->begin();
	m_shader->beginPass(0);
	primitive->render();
	m_shader->endPass();
	m_shader->end();
	// One sample lies in the green left half and one in the right half, which must still show the
	// black clear colour.
	EXPECT_EQ(devicePixel(4, 20), (Pixel{0, 255, 0, 255}));
	EXPECT_EQ(devicePixel(DEVICE_WIDTH - 4, 20), (Pixel{0, 0, 0, 255}));
	// Six indices make two triangles.
	EXPECT_EQ(m_context->statistics.renderedTriangles, 2);
}

TEST_F(EGL_PrimitiveTest, DeletingABufferedPrimitiveForgetsItsBindings)
{
	lang::Ptr<gr::Primitive> primitive = m_context->createPrimitive(gr::Primitive::PRIM_TRI, spriteFormat(), 3, 3,
		gr::Context::USAGE_STATIC);
	primitive->setShader(m_shader);
	primitive->render();
	// Rendering leaves the buffers recorded as bound. GL drops a deleted buffer from its bindings
	// and may reuse the name, so the record must return to 0 or a later bind of that name would be
	// skipped.
	EXPECT_NE(EGL_State::sm_current.m_arrayBuffer, 0u);
	EXPECT_NE(EGL_State::sm_current.m_elementArrayBuffer, 0u);
	primitive = nullptr;
	EXPECT_EQ(EGL_State::sm_current.m_arrayBuffer, 0u);
	EXPECT_EQ(EGL_State::sm_current.m_elementArrayBuffer, 0u);
}

TEST_F(EGL_PrimitiveTest, RefusesWhatGLCannotDraw)
{
	gr::VertexFormat halfFloats;
	// Half-float positions are refused at creation, before there is anything to render.
	halfFloats.addPosition(gr::VertexFormat::DF_V3_16F);
	EXPECT_THROW(m_context->createPrimitive(gr::Primitive::PRIM_TRI, halfFloats, 3, 0, gr::Context::USAGE_DYNAMIC),
		gr::GraphicsException);

	lang::Ptr<gr::Primitive> primitive = m_context->createPrimitive(gr::Primitive::PRIM_TRI, spriteFormat(), 3, 0,
		gr::Context::USAGE_DYNAMIC);
	EXPECT_THROW(primitive->render(), gr::GraphicsException);
	primitive->setShader(m_shader);
	// The primitive has three vertices, so a range end of 4 reaches one past the last. The shader
	// is set first so that its absence cannot be what throws.
	primitive->setVertexRangeEnd(4);
	EXPECT_THROW(primitive->render(), gr::GraphicsException);
}

TEST_F(EGL_PrimitiveTest, DynamicPoolReusesPrimitivesWithRoom)
{
	const gr::VertexFormat format = spriteFormat();
	gr::VertexFormat other;
	other.addPosition(gr::VertexFormat::DF_V3_32);
	// Counts are compared with this starting value, so primitives the pool may already hold do not
	// matter.
	const int before = m_context->dynamicPrimitiveCount();

	gr::Primitive* first = m_context->getDynamicPrimitive(gr::Primitive::PRIM_TRI, format, 10, 0);
	EXPECT_EQ(first->vertices(), 32);
	EXPECT_EQ(first->indices(), 0);
	EXPECT_EQ(first->vertexFormat().alignEach(), 4);
	// A request for 10 vertices got room for 32, so 30 still fits the same primitive. A request
	// for 33 does not and yields one with 64.
	EXPECT_EQ(m_context->getDynamicPrimitive(gr::Primitive::PRIM_TRI, format, 30, 0), first);
	gr::Primitive* larger = m_context->getDynamicPrimitive(gr::Primitive::PRIM_TRI, format, 33, 0);
	EXPECT_NE(larger, first);
	EXPECT_EQ(larger->vertices(), 64);
	EXPECT_NE(m_context->getDynamicPrimitive(gr::Primitive::PRIM_TRI, other, 10, 0), first);
	EXPECT_NE(m_context->getDynamicPrimitive(gr::Primitive::PRIM_LINE, format, 10, 0), first);
	// The four additions are the first primitive, the larger one, the one with another format and
	// the one for lines. The request for 30 added none.
	EXPECT_EQ(m_context->dynamicPrimitiveCount(), before + 4);
}
