#ifndef FRAMEWORK_LINUX_GLVIEW_H
#define FRAMEWORK_LINUX_GLVIEW_H

#include <gr/Context.h>
#include <lang/String.h>

struct SDL_Window;

namespace framework
{

/**
 * The one view of the program: an SDL window with an OpenGL ES 1.1 context. The game
 * draws the phone's portrait screen into a framebuffer object of this view; present
 * shows it turned into the landscape window, so that the game stands upright for a
 * person at a desktop. The turning is drawn with a second GL context that shares the
 * framebuffer's colour texture, so it never disturbs the GL state the rendering
 * context believes in. Main thread only.
 */
class GLView
{
public:
	/**
	 * Opens the window (windowWidth by windowHeight, landscape) for a portrait view of
	 * pointsWidth by pointsHeight points. bits 32 gives an RGBA8 colour buffer, anything
	 * else RGB 565; depth attaches a 16-bit depth buffer. The framebuffer is made by the
	 * first layoutSubviews. Throws gr::GraphicsException when SDL or GL refuse.
	 */
	GLView(const lang::String& title, int pointsWidth, int pointsHeight, int windowWidth, int windowHeight,
		int bits, bool depth);
	~GLView();

	/** Makes the rendering context's GL context current. */
	void makeCurrent();

	/** Destroys and creates the framebuffer, for a new size or scale factor. */
	void layoutSubviews();

	/** Throws gr::GraphicsException when the framebuffer is not complete. */
	void createFramebuffer();
	void destroyFramebuffer();

	/** Shows the framebuffer's picture in the window, turned for the context's orientation. */
	void present();

	/** Writes the last picture as the window shows it to a PNG file. Throws io::IOException. */
	void writeScreenshot(const lang::String& fileName);

	/** The context whose orientation present and the input mapping follow; not owned. */
	void setZo3dContext(gr::Context* context) { m_grContext = context; }

	float contentScaleFactor() const { return m_scale; }
	void setContentScaleFactor(float scale) { m_scale = scale; }

	int backingWidth() const { return m_backingWidth; }
	int backingHeight() const { return m_backingHeight; }
	int pointsWidth() const { return m_pointsWidth; }
	int pointsHeight() const { return m_pointsHeight; }
	unsigned int framebufferName() const { return m_viewFramebuffer; }
	unsigned int windowID() const;

	/** A window position (window coordinates) as a position in view points (portrait). */
	void windowToView(float windowX, float windowY, float* pointX, float* pointY) const;

	/**
	 * The device pixel (portrait, top-left origin) that a window position shows, for a
	 * window of windowWidth by windowHeight and a device of deviceWidth by deviceHeight
	 * pixels in the given orientation: the inverse of gr::Context::transformPointToScreen
	 * after scaling the window onto the rotated screen.
	 */
	static void windowToDevice(int orientation, float windowX, float windowY, int windowWidth, int windowHeight,
		int deviceWidth, int deviceHeight, float* deviceX, float* deviceY);

private:
	SDL_Window* m_window;
	void* m_glContext;
	void* m_presentContext;
	gr::Context* m_grContext;
	int m_pointsWidth;
	int m_pointsHeight;
	int m_bits;
	bool m_useDepth;
	float m_scale;
	int m_backingWidth;
	int m_backingHeight;
	unsigned int m_viewFramebuffer;
	unsigned int m_viewTexture;
	unsigned int m_depthRenderbuffer;

	/** Draws the turned picture into the window's framebuffer; the present context must be current. */
	void drawTurned(int drawableWidth, int drawableHeight);
	void makePresentCurrent();

	GLView(const GLView&) = delete;
	GLView& operator=(const GLView&) = delete;
};

} // framework

#endif
