/*
 * Forwards batches of touches to the app and lets one finger at a time act as the mouse as well.
 * The touch entry points funnel into deliver, which converts each point to screen coordinates,
 * sends the touch event and then, for the finger held in m_singleTouch, moves the mouse and
 * presses or releases KEY_LBUTTON. Pointer motion from pointerMoved is dropped while a finger
 * holds that role. Without an App nothing is sent.
 */
#include <framework/linux/GLViewController.h>
#include <framework/App.h>
#include <gr/Context.h>

namespace framework
{

GLViewController::GLViewController() : m_grContext(nullptr), m_scale(1.f), m_singleTouch(nullptr)
{
}

void GLViewController::touchesBegan(const Touch* touches, int count)
{
	deliver(BEGAN, touches, count);
}

void GLViewController::touchesMoved(const Touch* touches, int count)
{
	deliver(MOVED, touches, count);
}

void GLViewController::touchesEnded(const Touch* touches, int count)
{
	deliver(ENDED, touches, count);
}

void GLViewController::touchesCancelled(const Touch* touches, int count)
{
	// Shares the ENDED phase, so a cancelled mouse finger also gives up its role and releases the
	// button.
	deliver(ENDED, touches, count);
}

void GLViewController::pointerMoved(const Touch& pointer)
{
	App* app = App::get();
	if (!app || m_singleTouch)
		return;
	int x, y;
	toScreen(pointer, x, y);
	app->mouseMove(x, y);
}

void GLViewController::toScreen(const Touch& touch, int& x, int& y) const
{
	// The cast cuts toward zero: 10.5 at scale 1.5 is 15.75 and becomes 15.
	x = static_cast<int>(touch.x * m_scale);
	y = static_cast<int>(touch.y * m_scale);
	if (m_grContext)
		m_grContext->transformPointToScreen(x, y);
}

void GLViewController::deliver(Phase phase, const Touch* touches, int count)
{
	App* app = App::get();
	if (!app)
		return;
	for (int i = 0; i < count; ++i)
	{
		const Touch& touch = touches[i];
		int x, y;
		toScreen(touch, x, y);
		const TouchEvent event(touch.id, x, y);
		switch (phase)
		{
		case BEGAN:
			app->touchBegan(event);
			// Fingers that land while the role is taken send touch events alone, and they do not
			// inherit it when the mouse finger lifts; the next BEGAN does.
			if (!m_singleTouch)
			{
				m_singleTouch = touch.id;
				app->mouseMove(x, y);
				if (!app->isKeyDown(App::KEY_LBUTTON))
				{
					app->keyDown(App::KEY_LBUTTON);
					app->setKeyDown(App::KEY_LBUTTON, true);
				}
			}
			break;
		case MOVED:
			app->touchMoved(event);
			if (touch.id == m_singleTouch)
			{
				app->mouseMove(x, y);
				// Other code may have cleared the flag: a moving mouse finger presses again.
				if (!app->isKeyDown(App::KEY_LBUTTON))
				{
					app->keyDown(App::KEY_LBUTTON);
					app->setKeyDown(App::KEY_LBUTTON, true);
				}
			}
			break;
		case ENDED:
			app->touchEnded(event);
			if (touch.id == m_singleTouch)
			{
				m_singleTouch = nullptr;
				app->mouseMove(x, y);
				if (app->isKeyDown(App::KEY_LBUTTON))
				{
					app->keyUp(App::KEY_LBUTTON);
					app->setKeyDown(App::KEY_LBUTTON, false);
				}
			}
			break;
		}
	}
}

} // framework
