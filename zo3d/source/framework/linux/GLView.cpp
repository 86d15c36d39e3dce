#include <framework/linux/GLView.h>
#include <framework/linux/PngWriter.h>
#include <gr/GraphicsException.h>
#include <gr/ogles/linux/OESFramebuffer.h>
#include <lang/Array.h>
#include <lang/Debug.h>
#include <lang/Format.h>
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <SDL.h>

namespace framework
{

// OpenGL ES 1.1 promises no texture sizes other than powers of two; the picture takes
// the top-left part of the smallest one that holds it.
static int powerOfTwoAtLeast(int n)
{
	int p = 1;
	while (p < n)
		p <<= 1;
	return p;
}

/**
 * Texels between the frame's edge and the texture coordinate at the window's edge, so that
 * the centres of the first and last of windowPixels fall on the centres of the first and
 * last of frameTexels: 0 when they are as many.
 */
static float edgeInset(int frameTexels, int windowPixels)
{
	if (windowPixels < 2 || frameTexels < 1)
		return 0.f;
	return 0.5f - 0.5f * static_cast<float>(frameTexels - 1) / static_cast<float>(windowPixels - 1);
}

static void throwSDLError(const char* what)
{
	lang::throwError<gr::GraphicsException>(lang::Format("{0} failed: {1}", what, SDL_GetError()));
}

GLView::GLView(const lang::String& title, int pointsWidth, int pointsHeight, int windowWidth, int windowHeight,
	int bits, bool depth) :
	m_window(nullptr),
	m_glContext(nullptr),
	m_presentContext(nullptr),
	m_grContext(nullptr),
	m_pointsWidth(pointsWidth),
	m_pointsHeight(pointsHeight),
	m_bits(bits),
	m_useDepth(depth),
	m_scale(1.f),
	m_backingWidth(0),
	m_backingHeight(0),
	m_viewFramebuffer(0),
	m_viewTexture(0),
	m_depthRenderbuffer(0)
{
	SDL_GL_ResetAttributes();
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
	SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth,
		windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
	if (!m_window)
		throwSDLError("Creating the window");
	m_presentContext = SDL_GL_CreateContext(m_window);
	if (!m_presentContext)
	{
		SDL_DestroyWindow(m_window);
		throwSDLError("Creating the GL ES 1.1 context");
	}
	// The rendering context's GL context shares the framebuffer texture with the one
	// that presents it, and is created last so that it is the current one.
	SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
	m_glContext = SDL_GL_CreateContext(m_window);
	SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
	if (!m_glContext)
	{
		SDL_GL_DeleteContext(m_presentContext);
		SDL_DestroyWindow(m_window);
		throwSDLError("Creating the shared GL ES 1.1 context");
	}
	// Frames are paced by the frame driver, not by the display.
	SDL_GL_SetSwapInterval(0);
}

GLView::~GLView()
{
	destroyFramebuffer();
	SDL_GL_MakeCurrent(m_window, nullptr);
	SDL_GL_DeleteContext(m_glContext);
	SDL_GL_DeleteContext(m_presentContext);
	SDL_DestroyWindow(m_window);
}

unsigned int GLView::windowID() const
{
	return SDL_GetWindowID(m_window);
}

void GLView::makeCurrent()
{
	if (SDL_GL_MakeCurrent(m_window, m_glContext) != 0)
		throwSDLError("Making the GL context current");
}

void GLView::makePresentCurrent()
{
	if (SDL_GL_MakeCurrent(m_window, m_presentContext) != 0)
		throwSDLError("Making the GL context current");
}

void GLView::layoutSubviews()
{
	makeCurrent();
	destroyFramebuffer();
	createFramebuffer();
}

void GLView::createFramebuffer()
{
	m_backingWidth = static_cast<int>(static_cast<float>(m_pointsWidth) * m_scale);
	m_backingHeight = static_cast<int>(static_cast<float>(m_pointsHeight) * m_scale);
	const int textureWidth = powerOfTwoAtLeast(m_backingWidth);
	const int textureHeight = powerOfTwoAtLeast(m_backingHeight);

	// The texture is made in the presenting context, so that no binding of the
	// rendering context changes behind its state cache.
	makePresentCurrent();
	glGenTextures(1, &m_viewTexture);
	glBindTexture(GL_TEXTURE_2D, m_viewTexture);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	if (m_bits == 32)
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
	else
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, textureWidth, textureHeight, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
			nullptr);
	glBindTexture(GL_TEXTURE_2D, 0);
	glFinish();
	makeCurrent();

	gr::oes::glGenFramebuffersOES(1, &m_viewFramebuffer);
	EAGLBackbufferFrameBuffer = m_viewFramebuffer;
	gr::oes::glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_viewFramebuffer);
	gr::oes::glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, m_viewTexture, 0);
	if (m_useDepth)
	{
		gr::oes::glGenRenderbuffersOES(1, &m_depthRenderbuffer);
		gr::oes::glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_depthRenderbuffer);
		gr::oes::glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, textureWidth, textureHeight);
		gr::oes::glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
			m_depthRenderbuffer);
	}
	const GLenum status = gr::oes::glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
	if (status != GL_FRAMEBUFFER_COMPLETE_OES)
	{
		lang::Debug::printf("failed to make complete framebuffer object!\n");
		// Drawing into an incomplete framebuffer would only give a black window.
		lang::throwError<gr::GraphicsException>(lang::Format(
			"Failed to make complete framebuffer object ({0} by {1} pixels, status {2,x})", m_backingWidth,
			m_backingHeight, static_cast<double>(status)));
	}
}

void GLView::destroyFramebuffer()
{
	if (m_viewFramebuffer)
	{
		gr::oes::glDeleteFramebuffersOES(1, &m_viewFramebuffer);
		m_viewFramebuffer = 0;
	}
	if (m_depthRenderbuffer)
	{
		gr::oes::glDeleteRenderbuffersOES(1, &m_depthRenderbuffer);
		m_depthRenderbuffer = 0;
	}
	if (m_viewTexture)
	{
		glDeleteTextures(1, &m_viewTexture);
		m_viewTexture = 0;
	}
}

void GLView::windowToDevice(int orientation, float windowX, float windowY, int windowWidth, int windowHeight,
	int deviceWidth, int deviceHeight, float* deviceX, float* deviceY)
{
	const bool turned = orientation == gr::Context::ORIENTATION_90 || orientation == gr::Context::ORIENTATION_270;
	const float screenWidth = static_cast<float>(turned ? deviceHeight : deviceWidth);
	const float screenHeight = static_cast<float>(turned ? deviceWidth : deviceHeight);
	const float sx = windowX * screenWidth / static_cast<float>(windowWidth);
	const float sy = windowY * screenHeight / static_cast<float>(windowHeight);
	// Undoes gr::Context::transformPointToScreen, which maps device to screen.
	switch (orientation)
	{
	case gr::Context::ORIENTATION_90:
		*deviceX = screenHeight - sy;
		*deviceY = sx;
		break;
	case gr::Context::ORIENTATION_180:
		*deviceX = screenWidth - sx;
		*deviceY = screenHeight - sy;
		break;
	case gr::Context::ORIENTATION_270:
		*deviceX = sy;
		*deviceY = screenWidth - sx;
		break;
	default:
		*deviceX = sx;
		*deviceY = sy;
		break;
	}
}

void GLView::windowToView(float windowX, float windowY, float* pointX, float* pointY) const
{
	int windowWidth = 0, windowHeight = 0;
	SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
	const int orientation = m_grContext ? m_grContext->orientation() : gr::Context::ORIENTATION_270;
	float deviceX = 0.f, deviceY = 0.f;
	windowToDevice(orientation, windowX, windowY, windowWidth, windowHeight, m_backingWidth, m_backingHeight,
		&deviceX, &deviceY);
	*pointX = deviceX / m_scale;
	*pointY = deviceY / m_scale;
}

void GLView::drawTurned(int drawableWidth, int drawableHeight)
{
	const int orientation = m_grContext ? m_grContext->orientation() : gr::Context::ORIENTATION_270;
	const float textureWidth = static_cast<float>(powerOfTwoAtLeast(m_backingWidth));
	const float textureHeight = static_cast<float>(powerOfTwoAtLeast(m_backingHeight));
	const bool turned = orientation == gr::Context::ORIENTATION_90 || orientation == gr::Context::ORIENTATION_270;
	// Scaled, the window's outermost pixels would be filtered together with the texels
	// beyond the frame (the unused, black part of the texture): the frame's first and last
	// texel centres go to the first and last pixel centres instead.
	const float insetX = edgeInset(m_backingWidth, turned ? drawableHeight : drawableWidth);
	const float insetY = edgeInset(m_backingHeight, turned ? drawableWidth : drawableHeight);
	// Window corners in the order of a triangle strip: top left, bottom left, top right, bottom right.
	static const float corners[4][2] = {{0.f, 0.f}, {0.f, 1.f}, {1.f, 0.f}, {1.f, 1.f}};
	float positions[8];
	float texCoords[8];
	for (int i = 0; i < 4; ++i)
	{
		float deviceX = 0.f, deviceY = 0.f;
		windowToDevice(orientation, corners[i][0] * drawableWidth, corners[i][1] * drawableHeight, drawableWidth,
			drawableHeight, m_backingWidth, m_backingHeight, &deviceX, &deviceY);
		deviceX = deviceX < 0.5f * static_cast<float>(m_backingWidth) ? insetX : static_cast<float>(m_backingWidth) - insetX;
		deviceY = deviceY < 0.5f * static_cast<float>(m_backingHeight) ? insetY : static_cast<float>(m_backingHeight) - insetY;
		positions[2 * i] = corners[i][0] * 2.f - 1.f;
		positions[2 * i + 1] = 1.f - corners[i][1] * 2.f;
		// The device's top row is the texture's highest row in use (GL counts rows from the bottom).
		texCoords[2 * i] = deviceX / textureWidth;
		texCoords[2 * i + 1] = (static_cast<float>(m_backingHeight) - deviceY) / textureHeight;
	}
	const bool exact = (drawableWidth == m_backingWidth && drawableHeight == m_backingHeight) ||
		(drawableWidth == m_backingHeight && drawableHeight == m_backingWidth);

	glViewport(0, 0, drawableWidth, drawableHeight);
	glClearColor(0.f, 0.f, 0.f, 1.f);
	glClear(GL_COLOR_BUFFER_BIT);
	glEnable(GL_TEXTURE_2D);
	glBindTexture(GL_TEXTURE_2D, m_viewTexture);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, exact ? GL_NEAREST : GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, exact ? GL_NEAREST : GL_LINEAR);
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
	glEnableClientState(GL_VERTEX_ARRAY);
	glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	glVertexPointer(2, GL_FLOAT, 0, positions);
	glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
	glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
	glDisableClientState(GL_VERTEX_ARRAY);
	glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	glBindTexture(GL_TEXTURE_2D, 0);
}

void GLView::present()
{
	int drawableWidth = 0, drawableHeight = 0;
	SDL_GL_GetDrawableSize(m_window, &drawableWidth, &drawableHeight);
	makePresentCurrent();
	drawTurned(drawableWidth, drawableHeight);
	SDL_GL_SwapWindow(m_window);
	makeCurrent();
}

void GLView::writeScreenshot(const lang::String& fileName)
{
	int width = 0, height = 0;
	SDL_GL_GetDrawableSize(m_window, &width, &height);
	makePresentCurrent();
	drawTurned(width, height);
	lang::Array<unsigned char> pixels(width * height * 4);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	makeCurrent();
	// GL reads rows from the bottom up; a PNG starts at the top.
	lang::Array<unsigned char> flipped(width * height * 4);
	for (int y = 0; y < height; ++y)
		memcpy(&flipped[y * width * 4], &pixels[(height - 1 - y) * width * 4], static_cast<size_t>(width) * 4);
	PngWriter::write(fileName, flipped.data(), width, height);
}

} // framework
