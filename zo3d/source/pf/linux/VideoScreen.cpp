/*
 * Draws movie pictures into the program's current SDL window through an OpenGL ES context of its
 * own. The constructor makes that context current and sets the texture state once; show() relies
 * on both and uploads, centres and presents one picture. The destructor gives the window back to
 * the previous context. Without a window or a context, m_context stays null and show() does
 * nothing.
 */
#include <pf/linux/VideoScreen.h>
#include <SDL.h>
#include <GLES/gl.h>

namespace pf
{

// Smallest power of two not below n: 640 gives 1024, 512 stays 512.
static int nextPowerOfTwo(int n)
{
	int p = 1;
	while (p < n)
		p <<= 1;
	return p;
}

// Finds the largest centred rectangle with the picture's proportions. For 1280x720 on 1024x768,
// wide is 983040 and tall 737280, so the full width is used, the height is 737280 / 1280 = 576 and
// y is 96.
void VideoScreen::fitRect(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight, int* x, int* y,
	int* width, int* height)
{
	if (pictureWidth <= 0 || pictureHeight <= 0 || screenWidth <= 0 || screenHeight <= 0)
	{
		*x = *y = *width = *height = 0;
		return;
	}
	// Proportions compared in 64 bits: a product of two sides may pass 2^31.
	const int64_t wide = static_cast<int64_t>(pictureWidth) * screenHeight;
	const int64_t tall = static_cast<int64_t>(pictureHeight) * screenWidth;
	if (wide >= tall)
	{
		*width = screenWidth;
		*height = static_cast<int>(tall / pictureWidth);
	}
	else
	{
		*height = screenHeight;
		*width = static_cast<int>(wide / pictureHeight);
	}
	*x = (screenWidth - *width) / 2;
	*y = (screenHeight - *height) / 2;
}

VideoScreen::VideoScreen() :
	m_window(nullptr), m_context(nullptr), m_previousContext(nullptr), m_texture(0), m_textureWidth(0),
	m_textureHeight(0)
{
	m_window = SDL_GL_GetCurrentWindow();
	if (!m_window)
		return;
	// Remembered first, because creating a context also makes it current.
	m_previousContext = SDL_GL_GetCurrentContext();
	// The GL attributes the program's context was made with still hold, so this
	// context is of the same kind; it shares nothing with the game's.
	m_context = SDL_GL_CreateContext(m_window);
	if (!m_context)
	{
		SDL_GL_MakeCurrent(m_window, m_previousContext);
		return;
	}
	glGenTextures(1, &m_texture);
	glBindTexture(GL_TEXTURE_2D, m_texture);
	// The default minifying filter needs mipmaps; without them the texture would be incomplete and
	// not be drawn.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	glEnable(GL_TEXTURE_2D);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_BLEND);
	glEnableClientState(GL_VERTEX_ARRAY);
	glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

VideoScreen::~VideoScreen()
{
	if (!m_context)
		return;
	// The texture name belongs to this context, so it is deleted before the switch back.
	glDeleteTextures(1, &m_texture);
	SDL_GL_MakeCurrent(m_window, m_previousContext);
	SDL_GL_DeleteContext(m_context);
}

void VideoScreen::show(const uint8_t* rgba, int width, int height)
{
	if (!m_context || width <= 0 || height <= 0)
		return;
	// The texture is kept for pictures that fit in it and allocated anew only when a side is too
	// small.
	if (width > m_textureWidth || height > m_textureHeight)
	{
		// GL ES 1.1 guarantees only power-of-two textures; the picture fills its top-left corner.
		m_textureWidth = nextPowerOfTwo(width);
		m_textureHeight = nextPowerOfTwo(height);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_textureWidth, m_textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
			nullptr);
	}
	glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);

	int screenWidth = 0, screenHeight = 0;
	SDL_GL_GetDrawableSize(m_window, &screenWidth, &screenHeight);
	int x = 0, y = 0, w = 0, h = 0;
	fitRect(width, height, screenWidth, screenHeight, &x, &y, &w, &h);

	glViewport(0, 0, screenWidth, screenHeight);
	glClearColor(0, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	// Puts y = 0 at the top, so fitRect()'s pixels serve directly as vertices and the picture's
	// first row is drawn uppermost.
	glOrthof(0, static_cast<GLfloat>(screenWidth), static_cast<GLfloat>(screenHeight), 0, -1, 1);
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();

	// Only the used corner is sampled: a width of 640 in a 1024 texture gives u = 0.625.
	const GLfloat u = static_cast<GLfloat>(width) / m_textureWidth;
	const GLfloat v = static_cast<GLfloat>(height) / m_textureHeight;
	const GLfloat left = static_cast<GLfloat>(x), top = static_cast<GLfloat>(y);
	const GLfloat right = static_cast<GLfloat>(x + w), bottom = static_cast<GLfloat>(y + h);
	const GLfloat vertices[] = {left, top, right, top, left, bottom, right, bottom};
	const GLfloat coords[] = {0, 0, u, 0, 0, v, u, v};
	// GL keeps just the pointers here, so both arrays must live until the draw call has read them.
	glVertexPointer(2, GL_FLOAT, 0, vertices);
	glTexCoordPointer(2, GL_FLOAT, 0, coords);
	glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
	SDL_GL_SwapWindow(m_window);
}

} // pf
