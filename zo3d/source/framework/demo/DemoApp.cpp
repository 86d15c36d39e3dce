// A small application that shows the framework working until the game's own application
// class exists: coloured bands that move with time, a marker in the top-left corner of
// the screen, and a square under the finger (or the left mouse button).
#include <framework/App.h>
#include <framework/OSInterface.h>
#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <cmath>

namespace
{

class DemoApp : public framework::App
{
public:
	explicit DemoApp(framework::OSInterface* os) : App(os), m_time(0.f), m_cursorX(-1), m_cursorY(-1) {}

	void update(float dt, gr::Context* context, int) override
	{
		m_time += dt;
		gr::Context::RenderScene scene(context);
		gr::RenderState2D& state = context->getRenderState2D();
		const int width = context->width();
		const int height = context->height();

		// Each shape is a clear inside a clip rectangle: it needs nothing but the context.
		fillRect(context, state, 0xFF203040u, 0, 0, width, height);
		const int bands = 6;
		for (int i = 0; i < bands; ++i)
		{
			const float phase = m_time * 1.5f + static_cast<float>(i);
			const int x = static_cast<int>((std::sin(phase) * 0.5f + 0.5f) * static_cast<float>(width - 60));
			const unsigned colour = 0xFF000000u | (static_cast<unsigned>(60 + 30 * i) << 16) |
				(static_cast<unsigned>(200 - 25 * i) << 8) | 0x80u;
			fillRect(context, state, colour, x, 40 + i * (height - 80) / bands, 60, (height - 80) / bands - 6);
		}
		fillRect(context, state, 0xFFFF0000u, 0, 0, 16, 16);
		if (m_cursorX >= 0 && isKeyDown(KEY_LBUTTON))
			fillRect(context, state, 0xFFFFFF00u, m_cursorX - 10, m_cursorY - 10, 20, 20);
		state.clip = gr::Rect::unclipped();
		context->present();
	}

	void mouseMove(int x, int y) override
	{
		m_cursorX = x;
		m_cursorY = y;
	}

	void keyDown(KeyType code) override
	{
		if (code == KEY_ESCAPE)
			quit(0);
	}

private:
	float m_time;
	int m_cursorX;
	int m_cursorY;

	static void fillRect(gr::Context* context, gr::RenderState2D& state, unsigned colour, int x, int y, int width,
		int height)
	{
		state.clip = gr::Rect(x, y, x + width, y + height);
		context->clear(colour, true, false, false);
	}
};

} // namespace

namespace framework
{

void configure(App::Configuration& config, OSInterface&)
{
	config.name = "zo demo";
	config.orientation = gr::Context::ORIENTATION_270;
	config.fullscreen = true;
}

App* init(OSInterface* os, gr::Context*)
{
	App* app = new DemoApp(os);
	app->setDataPath("data_iphone");
	return app;
}

} // framework
