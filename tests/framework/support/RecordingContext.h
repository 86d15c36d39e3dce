#ifndef ZO_TESTS_FRAMEWORK_RECORDINGCONTEXT_H
#define ZO_TESTS_FRAMEWORK_RECORDINGCONTEXT_H

#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <gr/Texture.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/String.h>
#include <math/float2.h>
#include <math/float3x4.h>
#include <math/float4x4.h>
#include <set>
#include <string>
#include <vector>

namespace frameworktest
{

/** A texture that only knows its name; counts how many exist. */
class NamedTexture : public gr::Texture
{
public:
	static int sm_live;

	explicit NamedTexture(const lang::String& name) : m_name(name) { ++sm_live; }
	~NamedTexture() override { --sm_live; }

	int width() const override { return 1; }
	int height() const override { return 1; }
	gr::SurfaceFormat format() const override { return gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8); }
	void blt(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
		const gr::SurfaceFormat&) override
	{
	}
	void clear() override {}
	gr::Rect rect() const override { return gr::Rect(1, 1); }
	void getData(void**, int*) const override {}
	const lang::String& getName() const override { return m_name; }
	void setName(const lang::String& name) override { m_name = name; }

private:
	lang::String m_name;
};

/**
 * A rendering context that draws nothing. It has the portrait size and orientation it
 * is given (width and height swap in orientations 1 and 3, as on the GL context), a
 * clock, a ready flag, and it records the names of the files it was asked to load;
 * names in `failing` fail to load with lang::Exception.
 */
class RecordingContext : public gr::Context
{
public:
	RecordingContext(int deviceWidth, int deviceHeight, OrientationType orientation) :
		m_width(deviceWidth), m_height(deviceHeight), m_orientation(orientation)
	{
	}

	bool isReady = true;
	float clock = 0.f;
	std::vector<std::string> loads;
	std::vector<std::string> cubeLoads;
	std::set<std::string> failing;
	int shadersMade = 0;

	gr::Shader* createShader(const lang::String& name, int) override
	{
		++shadersMade;
		lang::throwError<lang::Exception>(lang::Format("Shader template {0} not found", name));
	}
	gr::Palette* createPalette(int) override { return nullptr; }
	gr::Texture* createTexture(const lang::String& fileName) override
	{
		loads.push_back(fileName.c_str());
		if (failing.count(fileName.c_str()))
			lang::throwError<lang::Exception>(lang::Format("Failed to open {0}", fileName));
		return new NamedTexture(fileName);
	}
	gr::Texture* createTexture(int, int, int, const gr::SurfaceFormat&, gr::Palette*, int) override { return nullptr; }
	gr::CubeTexture* createCubeTexture(const lang::String& fileName) override
	{
		cubeLoads.push_back(fileName.c_str());
		lang::throwError<lang::Exception>(lang::Format("Cube textures not supported"));
	}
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
	gr::RenderState2D& getRenderState2D() override { return m_state; }
	gr::Rect viewport() const override { return gr::Rect(width(), height()); }
	gr::SurfaceFormat surfaceFormat() const override { return gr::SurfaceFormat(gr::SurfaceFormat::R5G6B5); }
	int width() const override { return turned() ? m_height : m_width; }
	int height() const override { return turned() ? m_width : m_height; }
	int nativeWidth() const override { return m_width; }
	int nativeHeight() const override { return m_height; }
	float time() const override { return clock; }
	const math::float3x4& customModelTransform() const override { return m_custom; }
	bool customModelTransformEnabled() const override { return false; }
	const math::float4x4& projectionTransform() const override { return m_projection; }
	const math::float2& getFovScaleBias() const override { return m_fov; }
	PlatformType platform() const override { return PLATFORM_OGLES; }
	OrientationType orientation() const override { return m_orientation; }
	bool ready() const override { return isReady; }
	const lang::String& shaderPath() const override { return m_shaderPath; }
	void setRenderState2D(const gr::RenderState2D& state) override { m_state = state; }
	void setViewport(const gr::Rect&) override {}
	void setClipRect(const gr::Rect&) override {}
	void setRenderTarget(gr::Texture*) override {}
	void setWireframeEnabled(bool) override {}
	void setOrientation(OrientationType orientation) override { m_orientation = orientation; }
	void setFovScaleBias(const math::float2&) override {}
	void setCustomModelTransform(const math::float3x4&) override {}
	void setCustomModelTransformEnabled(bool) override {}
	void setPerspectiveProjection(float, float, float, float) override {}
	void setOrthographicProjection() override {}
	void setProjection(const math::float4x4&) override {}
	void setTime(float time) override { clock = time; }
	void setShaderPath(const lang::String&) override {}
	void reset(int width, int height) override
	{
		m_width = width;
		m_height = height;
	}
	void setNativeSize(int, int) override {}
	void beginScene() override {}
	void endScene() override {}
	void reloadShaders() override {}
	void present() override {}
	void clear(unsigned, bool, bool, bool) override {}
	void capture(const lang::String&) override {}
	void flipWindingOrder() override {}

private:
	int m_width;
	int m_height;
	OrientationType m_orientation;
	gr::RenderState2D m_state;
	math::float3x4 m_custom;
	math::float4x4 m_projection;
	math::float2 m_fov;
	lang::String m_shaderPath;

	bool turned() const { return m_orientation == ORIENTATION_90 || m_orientation == ORIENTATION_270; }
};

} // frameworktest

#endif
