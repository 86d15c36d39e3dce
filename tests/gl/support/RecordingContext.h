#ifndef ZO_TESTS_GL_RECORDINGCONTEXT_H
#define ZO_TESTS_GL_RECORDINGCONTEXT_H

#include "../../gr/support/FakeContext.h"

#include <gr/Context.h>
#include <gr/Image.h>
#include <gr/RenderState2D.h>
#include <gr/Shader.h>
#include <gr/Texture.h>
#include <gr/impl/DIPrimitive.h>
#include <gr/ogles/EGL_RenderBatcher.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/float2.h>
#include <math/float4.h>
#include <math/float4x4.h>
#include <string>
#include <vector>

namespace gltest
{

class RecordingContext;

/** One draw as the recording primitive saw it. */
struct RecordedDraw
{
	gr::Primitive::PrimType type;
	gr::Shader* shader;
	gr::BaseTexture* baseMap;
	float lineWidth;
	float alphaFactor;
	gr::Rect clip;
	int rangeBegin;
	int rangeEnd;
	std::vector<math::float4> positions;
	std::vector<math::float4> texCoords;
	/** The diffuse colours of the drawn range as the primitive holds them (bytes 0 to 255). */
	std::vector<math::float4> colours;
	/** How many elements of each attribute were written for this draw. */
	int positionsWritten;
	int texCoordsWritten;
	int coloursWritten;
};

/** A shader of our own interface that records its protocol calls into the context's log. */
class RecordingShader : public gr::Shader
{
public:
	explicit RecordingShader(RecordingContext* context) : m_context(context) {}

	gr::BaseTexture* baseMap = nullptr;
	float lineWidth = 1.f;
	float alphaFactor = -1.f;
	/** Set by a test: begin flushes the batcher, as the GL shaders do. */
	gr::EGL_RenderBatcher* flushOnBegin = nullptr;

	Shader* clone() const override { return new RecordingShader(m_context); }
	void setTechnique(const char*) override {}
	bool hasTechnique(const char*) const override { return true; }
	void setTexture(ParamType, gr::BaseTexture*) override {}
	void setTexture(const char* name, gr::BaseTexture* texture) override;
	void setMatrix(ParamType param, const math::float4x4&) override;
	void setMatrix(const char*, const math::float4x4&) override {}
	void setMatrixArray(ParamType, math::float4x4**, int) override {}
	void setVector(ParamType, const math::float4&) override {}
	void setVector(const char*, const math::float4&) override {}
	void setFloat(ParamType, float) override {}
	void setFloat(const char* name, float value) override;
	gr::BaseTexture* getTexture(const char*) const override { return baseMap; }
	math::float4x4 getMatrix(const char*) const override { return math::float4x4(1.f); }
	math::float4 getVector(const char*) const override { return math::float4(0.f, 0.f, 0.f, 0.f); }
	float getFloat(const char*) const override { return 0.f; }
	int begin() override;
	void beginPass(int pass) override;
	void endPass() override;
	void end() override;
	void setName(const lang::String& name) override { m_name = name; }
	void setSort(SortType) override {}
	int priority() const override { return 0; }
	SortType sort() const override { return SORT_NONE; }
	bool enabled() const override { return true; }
	const lang::String& name() const override { return m_name; }
	int flags() const override { return 0; }

private:
	RecordingContext* m_context;
	lang::String m_name;
};

/** A device-independent primitive whose render records what it would draw. */
class RecordingPrimitive : public gr::DIPrimitive
{
public:
	RecordingPrimitive(RecordingContext* context, PrimType type, const gr::VertexFormat& format, int vertices);

	void setShader(gr::Shader* shader) override { m_shader = shader; }
	void setVertexData(gr::VertexFormat::DataType dt, int first, const void* data, gr::VertexFormat::DataFormat format,
		int count) override;
	void render() override;
	PrimType type() const override { return m_type; }
	gr::Shader* shader() const override { return m_shader; }

private:
	RecordingContext* m_context;
	PrimType m_type;
	lang::Ptr<gr::Shader> m_shader;
	int m_written[gr::VertexFormat::DT_SIZE] = {};
};

/** A texture of our own interface that only stands for itself. */
class FakeTexture : public gr::Texture
{
public:
	int width() const override { return 16; }
	int height() const override { return 16; }
	gr::SurfaceFormat format() const override { return gr::SurfaceFormat(); }
	void blt(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
		const gr::SurfaceFormat&) override
	{
	}
	void clear() override {}
	gr::Rect rect() const override { return gr::Rect(16, 16); }
	void getData(void**, int*) const override {}
	const lang::String& getName() const override { return m_name; }
	void setName(const lang::String& name) override { m_name = name; }

private:
	lang::String m_name;
};

/** An image of our own interface; it flushes the batcher from its destructor as GL images do. */
class FakeImage : public gr::Image
{
public:
	/** At its end the image sets *destroyed and stores in *batcherImage what the batcher held then. */
	FakeImage(gr::EGL_RenderBatcher* batcher, bool* destroyed, gr::Image** batcherImage) :
		m_batcher(batcher), m_destroyed(destroyed), m_batcherImage(batcherImage)
	{
	}
	~FakeImage() override;

	void draw(gr::Context*, float, float, int, int, int, int, float, float) override {}
	void draw(gr::Context*, float, float, float, float, const math::float2*) override {}
	void blt(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
		const gr::SurfaceFormat&) override
	{
	}
	void clear() override {}
	int width() const override { return 16; }
	int height() const override { return 16; }
	gr::SurfaceFormat format() const override { return gr::SurfaceFormat(); }
	void getData(void**, int*) const override {}
	gr::Texture* getTexture() const override { return m_texture; }

private:
	gr::EGL_RenderBatcher* m_batcher;
	bool* m_destroyed;
	gr::Image** m_batcherImage;
	lang::Ptr<FakeTexture> m_texture = new FakeTexture;
};

/**
 * A rendering context that draws nothing: on top of the gr tests' fake it holds a 2-D
 * state, hands out recording shaders and primitives and logs the calls the batcher
 * makes on it, in order.
 */
class RecordingContext : public grtest::FakeContext
{
public:
	RecordingContext(int width, int height) : grtest::FakeContext(width, height, ORIENTATION_0) {}
	~RecordingContext() override;

	std::vector<std::string> log;
	std::vector<RecordedDraw> draws;
	gr::Rect lastClip;
	/** Primitives handed out by getDynamicPrimitive, kept alive for inspection. */
	std::vector<lang::Ptr<RecordingPrimitive>> primitives;

	gr::Shader* createShader(const lang::String&, int) override { return new RecordingShader(this); }
	gr::Primitive* getDynamicPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format, int vertices,
		int indices) override;
	gr::RenderState2D& getRenderState2D() override { return m_state; }
	void setRenderState2D(const gr::RenderState2D& state) override { m_state = state; }
	void setClipRect(const gr::Rect& rect) override
	{
		lastClip = rect;
		log.push_back("setClipRect");
	}
	void setOrthographicProjection() override { log.push_back("setOrthographicProjection"); }

private:
	gr::RenderState2D m_state;
};

} // gltest

#endif
