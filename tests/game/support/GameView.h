#ifndef ZO_TESTS_GAME_GAMEVIEW_H
#define ZO_TESTS_GAME_GAMEVIEW_H

#include "GameFixture.h"

#include <GameLua.h>

#include <EglSurface.h>
#include <ImageWriters.h>
#include <game/LuaResources.h>
#include <game/Resources.h>
#include <gr/Context.h>
#include <gr/Image.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/EGL_createContext.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>
#include <lua/LuaState.h>
#include <ChunkWriter.h>

#include <GLES/gl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace gametest
{

typedef std::array<int, 3> Rgb;

const Rgb BLACK = {0, 0, 0};
const Rgb RED = {255, 0, 0};
const Rgb GREEN = {0, 255, 0};
const Rgb BLUE = {0, 0, 255};
const Rgb YELLOW = {255, 255, 0};
const Rgb WHITE = {255, 255, 255};
const Rgb CYAN = {0, 255, 255};
const Rgb MAGENTA = {255, 0, 255};

inline uint32_t argbOf(const Rgb& c)
{
	return 0xFF000000u | static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[2]);
}

/** A picture whose pixel (x, y) is colour(x, y), 0xAARRGGBB. */
inline imgtest::Picture picture(int width, int height, const std::function<uint32_t(int, int)>& colour)
{
	imgtest::Picture p;
	p.width = width;
	p.height = height;
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x)
			p.argb.push_back(colour(x, y));
	return p;
}

/** A GL image of the context made from a picture. */
inline lang::Ptr<gr::Image> glImage(gr::Context* context, const imgtest::Picture& p)
{
	lang::Ptr<gr::Image> image = context->createImage(p.width, p.height, 0, gr::SurfaceFormat::A8R8G8B8, nullptr);
	std::vector<unsigned char> rgba;
	for (uint32_t c : p.argb)
		rgba.insert(rgba.end(), {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
			static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 24)});
	image->blt(0, 0, rgba.data(), p.width * 4, 0, p.width, p.height, gr::SurfaceFormat::A8B8G8R8, nullptr,
		gr::SurfaceFormat());
	return image;
}

/** Reads back the frame drawn into an EGL surface; y grows downward as on the screen. */
class FramePixels
{
public:
	FramePixels(gr::Context* context, int width, int height) : m_width(width), m_height(height)
	{
		context->present();
		m_pixels.assign(static_cast<size_t>(width) * height * 4, 0);
		glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
	}

	Rgb at(int x, int y) const
	{
		const unsigned char* p = &m_pixels[(static_cast<size_t>(m_height - 1 - y) * m_width + x) * 4];
		return Rgb{p[0], p[1], p[2]};
	}

private:
	int m_width;
	int m_height;
	std::vector<unsigned char> m_pixels;
};

/** A pixel of the frame and the colour it must have. */
struct Spot
{
	int x;
	int y;
	Rgb colour;
};

inline void expectSpots(const FramePixels& pixels, std::initializer_list<Spot> spots)
{
	for (const Spot& s : spots)
		EXPECT_EQ(s.colour, pixels.at(s.x, s.y)) << "at " << s.x << "," << s.y;
}

/**
 * A script host on a real GL ES context drawing off screen (orientation 0, so the
 * screen and the device surface are the same), with the resource registry reading
 * from the data folder of GameFolders. Sheets and fonts are written as the data
 * files of the game: a PNG image and a chunk file beside it.
 */
class GameViewTest : public GameFolders
{
protected:
	static const int WIDTH = 160;
	static const int HEIGHT = 120;

	std::unique_ptr<gltest::EglSurface> surface;
	lang::Ptr<gr::Context> context;
	frameworktest::FakeOSInterface os{dataPath().c_str()};
	std::unique_ptr<IdleApp> app;
	lang::Ptr<lua::LuaState> lua;
	lang::Ptr<game::LuaResources> resources;
	lang::Ptr<GameLua> host;

	void SetUp() override
	{
		surface.reset(new gltest::EglSurface(WIDTH, HEIGHT));
		EGL_State::sm_current = EGL_State();
		context = gr::EGL_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, nullptr);
		app.reset(new IdleApp(&os));
		app->setDataPath("data_iphone");
		lua = new lua::LuaState;
		resources = new game::LuaResources(lua, context);
		resources->setPath(app->path(""));
		host = new GameLua(app.get(), resources->getResources(), lua, context, keys);
		run("function calculatePlaytime() end");
		context->clear(0xFF000000u, true, true, false);
	}

	void TearDown() override
	{
		host = nullptr;
		resources = nullptr;
		lua = nullptr;
		app.reset();
		context = nullptr;
		surface.reset();
	}

	game::Resources* registry() { return resources->getResources(); }

	void run(const std::string& code)
	{
		lua->compile(code.c_str(), static_cast<int>(code.size()), "test", host.ptr(), lua::LuaState::CHUNK_SOURCE_ONLY);
	}

	/** The message of the lang::Exception that code raises, or "" when it raises none. */
	std::string failureOf(const std::function<void()>& code)
	{
		try
		{
			code();
		}
		catch (const lang::Exception& e)
		{
			return e.getMessage().format().c_str();
		}
		return "";
	}

	/** Writes "<name>.png" and the sheet "<name>.dat" and loads the sheet under the key name. */
	void loadSheet(const std::string& name, const imgtest::Picture& image,
		const std::vector<datatool::chunk::SpriteRecord>& sprites)
	{
		folder.write("data/data_iphone/" + name + ".png", imgtest::pngFile(image, imgtest::PngLayout()));
		folder.write("data/data_iphone/" + name + ".dat", datatool::chunk::sheetFile(name + ".png", sprites));
		registry()->createSpriteSheet((name + ".dat").c_str(), false);
	}

	FramePixels frame() { return FramePixels(context, WIDTH, HEIGHT); }
};

} // gametest

#endif
