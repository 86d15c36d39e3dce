#ifndef ZO_TESTS_FRAMEWORK_RECORDINGCONTEXT_H
#define ZO_TESTS_FRAMEWORK_RECORDINGCONTEXT_H

#include "../../gr/support/FakeContext.h"

#include <gr/Context.h>
#include <gr/CubeTexture.h>
#include <gr/RenderState2D.h>
#include <gr/Texture.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/String.h>
#include <set>
#include <string>
#include <vector>

namespace frameworktest
{

/** A cube texture with nothing in it; counts how many exist. */
class EmptyCubeTexture : public gr::CubeTexture
{
public:
	static int sm_live;

	EmptyCubeTexture() : gr::CubeTexture(CLASSID_TEXTURE) { ++sm_live; }
	~EmptyCubeTexture() override { --sm_live; }

	int width() const override { return 1; }
	int height() const override { return 1; }
	gr::SurfaceFormat format() const override { return gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8); }
};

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
 * A rendering context that draws nothing: on top of the gr tests' fake it has the
 * portrait size it is given or reset to (width and height swap in orientations 1 and 3,
 * as on the GL context), a clock, a ready flag and a 2-D state, and it records the names
 * of the files it was asked to load; names in `failing` fail to load with lang::Exception.
 */
class RecordingContext : public grtest::FakeContext
{
public:
	RecordingContext(int deviceWidth, int deviceHeight, OrientationType orientation) :
		grtest::FakeContext(deviceWidth, deviceHeight, orientation), m_width(deviceWidth), m_height(deviceHeight)
	{
	}

	bool isReady = true;
	float clock = 0.f;
	std::vector<std::string> loads;
	std::vector<std::string> cubeLoads;
	std::set<std::string> failing;
	/** False: cube textures fail as on GL ES; true: each request makes an empty one. */
	bool makesCubeTextures = false;
	int shadersMade = 0;

	gr::Shader* createShader(const lang::String& name, int) override
	{
		++shadersMade;
		lang::throwError<lang::Exception>(lang::Format("Shader template {0} not found", name));
	}
	gr::Texture* createTexture(const lang::String& fileName) override
	{
		loads.push_back(fileName.c_str());
		if (failing.count(fileName.c_str()))
			lang::throwError<lang::Exception>(lang::Format("Failed to open {0}", fileName));
		return new NamedTexture(fileName);
	}
	using grtest::FakeContext::createTexture;
	gr::CubeTexture* createCubeTexture(const lang::String& fileName) override
	{
		cubeLoads.push_back(fileName.c_str());
		if (!makesCubeTextures)
			lang::throwError<lang::Exception>(lang::Format("Cube textures not supported"));
		return new EmptyCubeTexture;
	}
	gr::RenderState2D& getRenderState2D() override { return m_state; }
	void setRenderState2D(const gr::RenderState2D& state) override { m_state = state; }
	gr::Rect viewport() const override { return gr::Rect(width(), height()); }
	int width() const override { return turned() ? m_height : m_width; }
	int height() const override { return turned() ? m_width : m_height; }
	int nativeWidth() const override { return m_width; }
	int nativeHeight() const override { return m_height; }
	float time() const override { return clock; }
	void setTime(float time) override { clock = time; }
	bool ready() const override { return isReady; }
	void reset(int width, int height) override
	{
		m_width = width;
		m_height = height;
	}

private:
	int m_width;
	int m_height;
	gr::RenderState2D m_state;

	bool turned() const
	{
		return orientation() == ORIENTATION_90 || orientation() == ORIENTATION_270;
	}
};

} // frameworktest

#endif
