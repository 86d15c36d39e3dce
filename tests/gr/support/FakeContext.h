/*
 * Stands in for a real rendering context so that code taking a gr::Context can run without a
 * graphics device. The constructor's size and orientation feed the query methods, and three frame
 * operations append their names to a public list that a test compares with the expected order.
 * Most other operations have empty bodies, and the resource factories return null. Code under test
 * must therefore bring its own shaders, textures and primitives.
 */
#ifndef ZO_TESTS_GR_FAKECONTEXT_H
#define ZO_TESTS_GR_FAKECONTEXT_H

#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <lang/String.h>
#include <math/float2.h>
#include <math/float3x4.h>
#include <math/float4x4.h>
#include <string>
#include <vector>

namespace grtest
{

/**
 * A rendering context that draws nothing: it reports the size and orientation it is
 * given and records the names of the frame operations called on it, in order.
 */
class FakeContext : public gr::Context
{
public:
	FakeContext(int width, int height, OrientationType orientation) :
		m_width(width), m_height(height), m_orientation(orientation)
	{
	}

	// Grows for the life of the object. A test that looks at a single frame of several has to
	// clear it in between.
	std::vector<std::string> calls;

	// This and the factories below return null, so code that creates a resource here and uses it
	// unchecked would dereference a null pointer.
	gr::Shader* createShader(const lang::String&, int) override { return nullptr; }
	gr::Palette* createPalette(int) override { return nullptr; }
	gr::Texture* createTexture(const lang::String&) override { return nullptr; }
	gr::Texture* createTexture(int, int, int, const gr::SurfaceFormat&, gr::Palette*, int) override { return nullptr; }
	gr::CubeTexture* createCubeTexture(const lang::String&) override { return nullptr; }
	gr::Image* createImage(const lang::String&) override { return nullptr; }
	gr::Image* createImage(int, int, int, const gr::SurfaceFormat&, gr::Palette*) override { return nullptr; }
	gr::Primitive* createPrimitive(gr::Primitive::PrimType, const gr::VertexFormat&, int, int, UsageFlags) override
	{
		return nullptr;
	}
	gr::Primitive* getDynamicPrimitive(gr::Primitive::PrimType, const gr::VertexFormat&, int, int) override
	{
		return nullptr;
	}
	// The 2-D calls leave no trace in the call list, so a test cannot use it to see whether
	// begin2D() and end2D() are paired.
	void begin2D() override {}
	void end2D() override {}
	void drawLine2D(unsigned, int, int, int, int, int) override {}
	void drawLine2D(unsigned, int*, int, int) override {}
	void drawCircle2D(unsigned, int, int, int, int) override {}
	void fillTriangle2D(unsigned, int, int, int, int, int, int) override {}
	void fillRect2D(unsigned, int, int, int, int) override {}
	void fillCircle2D(unsigned, int, int, int) override {}
	void texturizeTriangle2D(gr::Image*, const math::float4&, int, int, int, int, int, int) override {}
	void texturizeRect2D(gr::Image*, const math::float4&, int, int, int, int) override {}
	void texturizeCircle2D(gr::Image*, const math::float4&, int, int, int) override {}
	// Draws nothing, but code that sets up its drawing finds a 2-D state to edit.
	gr::RenderState2D& getRenderState2D() override { return m_state2D; }
	// Covers the full size given to the constructor, whatever was passed to setViewport(), which
	// keeps nothing.
	gr::Rect viewport() const override { return gr::Rect(m_width, m_height); }
	gr::SurfaceFormat surfaceFormat() const override { return gr::SurfaceFormat::R5G6B5; }
	int width() const override { return m_width; }
	int height() const override { return m_height; }
	// The native size equals the plain size in either orientation: width and height are not
	// swapped.
	int nativeWidth() const override { return m_width; }
	int nativeHeight() const override { return m_height; }
	float time() const override { return 0.f; }
	// Returns a reference to a member, valid as long as the context lives. The matching setter is
	// empty, so the value stays as constructed.
	const math::float3x4& customModelTransform() const override { return m_custom; }
	bool customModelTransformEnabled() const override { return false; }
	const math::float4x4& projectionTransform() const override { return m_projection; }
	const math::float2& getFovScaleBias() const override { return m_fov; }
	PlatformType platform() const override { return PLATFORM_OGLES; }
	OrientationType orientation() const override { return m_orientation; }
	bool ready() const override { return true; }
	const lang::String& shaderPath() const override { return m_shaderPath; }
	// The state passed in is dropped. Changes to the 2-D state last only when made through the
	// reference from getRenderState2D().
	void setRenderState2D(const gr::RenderState2D&) override {}
	void setViewport(const gr::Rect&) override {}
	void setClipRect(const gr::Rect&) override {}
	void setRenderTarget(gr::Texture*) override {}
	void setWireframeEnabled(bool) override {}
	// The one setter that keeps its argument, so a test can turn the screen halfway through and
	// orientation() follows.
	void setOrientation(OrientationType orientation) override { m_orientation = orientation; }
	void setFovScaleBias(const math::float2&) override {}
	void setCustomModelTransform(const math::float3x4&) override {}
	void setCustomModelTransformEnabled(bool) override {}
	void setPerspectiveProjection(float, float, float, float) override {}
	void setOrthographicProjection() override {}
	void setProjection(const math::float4x4&) override {}
	void setTime(float) override {}
	void setShaderPath(const lang::String&) override {}
	void reset(int, int) override {}
	void setNativeSize(int, int) override {}
	// Together with endScene() and present(), these are the calls that are recorded. Logging
	// another operation would lengthen the list and break tests that compare it whole.
	void beginScene() override { calls.push_back("beginScene"); }
	void endScene() override { calls.push_back("endScene"); }
	void reloadShaders() override {}
	void present() override { calls.push_back("present"); }
	void clear(unsigned, bool, bool, bool) override {}
	void capture(const lang::String&) override {}
	void flipWindingOrder() override {}

private:
	int m_width;
	int m_height;
	OrientationType m_orientation;
	math::float3x4 m_custom;
	math::float4x4 m_projection;
	math::float2 m_fov;
	lang::String m_shaderPath;
	gr::RenderState2D m_state2D;
};

} // grtest

#endif
