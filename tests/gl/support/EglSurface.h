#ifndef ZO_TESTS_GL_EGLSURFACE_H
#define ZO_TESTS_GL_EGLSURFACE_H

#include <EGL/egl.h>

namespace gltest
{

// A GL ES 1.1 context current on the calling thread, drawing into an off-screen pbuffer of
// Mesa's surfaceless platform, so GL tests need no display. The colour buffer is RGBA 8888
// with a 16-bit depth buffer: the config is picked by exact sizes because eglChooseConfig
// sorts deeper colour buffers first.
class EglSurface
{
public:
	EglSurface(int width, int height);
	~EglSurface();

	EglSurface(const EglSurface&) = delete;
	EglSurface& operator=(const EglSurface&) = delete;

	int width() const { return m_width; }
	int height() const { return m_height; }

private:
	EGLDisplay m_display = EGL_NO_DISPLAY;
	EGLContext m_context = EGL_NO_CONTEXT;
	EGLSurface m_surface = EGL_NO_SURFACE;
	int m_width;
	int m_height;
};

} // gltest

#endif
