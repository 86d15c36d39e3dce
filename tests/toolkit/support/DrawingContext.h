#ifndef TOOLKIT_TESTS_DRAWINGCONTEXT_H
#define TOOLKIT_TESTS_DRAWINGCONTEXT_H

#include "../../gr/support/FakeContext.h"
#include <gr/Image.h>
#include <gr/RenderState2D.h>
#include <gr/Texture.h>
#include <io/FileInputStream.h>
#include <lang/Ptr.h>
#include <map>
#include <string>
#include <vector>

namespace toolkittest
{

/** One image draw as the toolkit asked for it. */
struct Draw
{
	std::string image;
	float x = 0, y = 0, width = 0, height = 0;
	/** Texture coordinates (textured form), else zero. */
	float uv[8] = {};
	bool textured = false;
	/** Source rectangle (untextured form), else zero. */
	int srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
};

class DrawingContext;

/** A texture that has only a size. */
class SizedTexture : public gr::Texture
{
public:
	SizedTexture(int width, int height) : m_width(width), m_height(height) {}
	int width() const override { return m_width; }
	int height() const override { return m_height; }
	gr::SurfaceFormat format() const override { return gr::SurfaceFormat::A8R8G8B8; }
	void blt(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
		const gr::SurfaceFormat&) override {}
	void clear() override {}
	gr::Rect rect() const override { return gr::Rect(m_width, m_height); }
	void getData(void** data, int* pitch) const override { *data = nullptr; *pitch = 0; }
	const lang::String& getName() const override { return m_name; }
	void setName(const lang::String& name) override { m_name = name; }

private:
	int m_width;
	int m_height;
	lang::String m_name;
};

/** An image whose draws land in its context's list. */
class RecordingImage : public gr::Image
{
public:
	RecordingImage(std::vector<Draw>* draws, const std::string& name, int textureWidth, int textureHeight) :
		m_draws(draws), m_name(name),
		m_texture(textureWidth > 0 ? new SizedTexture(textureWidth, textureHeight) : nullptr)
	{
	}

	void draw(gr::Context*, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight, float width,
		float height) override
	{
		Draw d;
		d.image = m_name;
		d.x = x; d.y = y; d.width = width; d.height = height;
		d.srcX = srcX; d.srcY = srcY; d.srcWidth = srcWidth; d.srcHeight = srcHeight;
		m_draws->push_back(d);
	}

	void draw(gr::Context*, float x, float y, float width, float height, const math::float2* uv) override
	{
		Draw d;
		d.image = m_name;
		d.x = x; d.y = y; d.width = width; d.height = height;
		d.textured = true;
		for (int i = 0; i < 4; ++i)
		{
			d.uv[2 * i] = uv[i].x;
			d.uv[2 * i + 1] = uv[i].y;
		}
		m_draws->push_back(d);
	}

	void blt(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
		const gr::SurfaceFormat&) override {}
	void clear() override {}
	int width() const override { return m_texture ? m_texture->width() : 0; }
	int height() const override { return m_texture ? m_texture->height() : 0; }
	gr::SurfaceFormat format() const override { return gr::SurfaceFormat::A8R8G8B8; }
	void getData(void** data, int* pitch) const override { *data = nullptr; *pitch = 0; }
	gr::Texture* getTexture() const override { return m_texture; }

private:
	std::vector<Draw>* m_draws;
	std::string m_name;
	lang::Ptr<SizedTexture> m_texture;
};

/**
 * A rendering context for the toolkit's tests: createImage opens the file
 * (so a missing one fails as the real context does) and hands out a
 * recording image with a texture of the size set for that file name
 * (64 x 64 unless told otherwise; 0 gives an image without texture); draws
 * are kept in order, and the 2-D state is a real one.
 */
class DrawingContext : public grtest::FakeContext
{
public:
	DrawingContext() : grtest::FakeContext(320, 480, ORIENTATION_0) {}

	std::vector<Draw> draws;
	std::vector<std::string> loadedImages;

	/** Texture size for images whose path ends with suffix. */
	void setTextureSize(const std::string& suffix, int width, int height) { m_sizes[suffix] = {width, height}; }

	gr::Image* createImage(const lang::String& path) override
	{
		io::FileInputStream probe(path);
		const std::string name(path.c_str());
		loadedImages.push_back(name);
		int width = 64;
		int height = 64;
		for (const auto& s : m_sizes)
		{
			if (name.size() >= s.first.size() && name.compare(name.size() - s.first.size(), s.first.size(), s.first) == 0)
			{
				width = s.second.first;
				height = s.second.second;
			}
		}
		return new RecordingImage(&draws, name, width, height);
	}

	gr::RenderState2D& getRenderState2D() override { return m_state; }

private:
	gr::RenderState2D m_state;
	std::map<std::string, std::pair<int, int> > m_sizes;
};

} // toolkittest

#endif
