#ifndef FRAMEWORK_LINUX_GLVIEWCONTROLLER_H
#define FRAMEWORK_LINUX_GLVIEWCONTROLLER_H

namespace gr
{
class Context;
}

namespace framework
{

/**
 * Turns the GL view's touches into the application's touch events, in pixels of the
 * rotated screen, and lets the first finger act as the mouse with the left button
 * (key 57, "LBUTTON"). Positions come in as points of the portrait view.
 * Main thread only.
 */
class GLViewController
{
public:
	/** One platform touch: its identity and its position in view points (portrait). */
	struct Touch
	{
		const void* id;
		float x;
		float y;
	};

	GLViewController();

	/** The context that maps positions into the rotated screen; not owned. */
	void setZo3dContext(gr::Context* context) { m_grContext = context; }

	/** Pixels per point of the GL view. */
	void setContentScaleFactor(float scale) { m_scale = scale; }

	/** The next finger down becomes the mouse finger. */
	void resetTouches() { m_singleTouch = nullptr; }

	void touchesBegan(const Touch* touches, int count);
	void touchesMoved(const Touch* touches, int count);
	void touchesEnded(const Touch* touches, int count);
	void touchesCancelled(const Touch* touches, int count);

	/**
	 * A desktop mouse moved with no button down, to a position in view points: the
	 * application's mouse follows it, with no touch and no press. While a finger is the
	 * mouse, the finger alone moves it.
	 */
	void pointerMoved(const Touch& pointer);

	/** The mouse finger, or null. */
	const void* mouseFinger() const { return m_singleTouch; }

private:
	enum Phase
	{
		BEGAN,
		MOVED,
		ENDED
	};

	gr::Context* m_grContext;
	float m_scale;
	const void* m_singleTouch;

	void deliver(Phase phase, const Touch* touches, int count);
	/** A position in view points as pixels of the rotated screen. */
	void toScreen(const Touch& touch, int& x, int& y) const;
};

} // framework

#endif
