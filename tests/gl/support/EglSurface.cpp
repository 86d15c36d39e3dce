#include "EglSurface.h"

#include <EGL/eglext.h>
#include <stdexcept>
#include <string>

namespace gltest
{

namespace
{

/**
 * The display stays initialised for the whole process (initialising it for every test
 * would only cost time) and is closed when the process exits, before the leak check:
 * closing it ends the software renderer's worker threads. Left running, a dozen and more
 * of them have to be stopped by the leak checker's tracer, which on a loaded machine
 * now and then crashed doing so.
 */
struct DisplayCloser
{
	EGLDisplay display = EGL_NO_DISPLAY;

	~DisplayCloser()
	{
		if (display == EGL_NO_DISPLAY)
			return;
		eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
		eglTerminate(display);
		eglReleaseThread();
	}
};

DisplayCloser s_displayCloser;

} // namespace

static EGLDisplay surfacelessDisplay()
{
	auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
		eglGetProcAddress("eglGetPlatformDisplayEXT"));
	if (!getPlatformDisplay)
		throw std::runtime_error("EGL has no eglGetPlatformDisplayEXT");
	EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
	if (display == EGL_NO_DISPLAY)
		throw std::runtime_error("no surfaceless EGL display");
	EGLint major = 0, minor = 0;
	if (!eglInitialize(display, &major, &minor))
		throw std::runtime_error("eglInitialize failed on the surfaceless display");
	s_displayCloser.display = display;
	return display;
}

static EGLConfig exactConfig(EGLDisplay display)
{
	const EGLint wanted[] = {
		EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
		EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
		EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
		EGL_DEPTH_SIZE, 16,
		EGL_NONE};
	EGLConfig configs[128];
	EGLint count = 0;
	if (!eglChooseConfig(display, wanted, configs, 128, &count))
		throw std::runtime_error("eglChooseConfig failed");
	for (EGLint i = 0; i < count; ++i)
	{
		EGLint r = 0, g = 0, b = 0, a = 0, depth = 0;
		eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &r);
		eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &g);
		eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &b);
		eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &a);
		eglGetConfigAttrib(display, configs[i], EGL_DEPTH_SIZE, &depth);
		if (r == 8 && g == 8 && b == 8 && a == 8 && depth == 16)
			return configs[i];
	}
	throw std::runtime_error("no RGBA8888 + depth 16 pbuffer config for GL ES 1");
}

EglSurface::EglSurface(int width, int height) :
	m_width(width),
	m_height(height)
{
	m_display = surfacelessDisplay();
	EGLConfig config = exactConfig(m_display);
	if (!eglBindAPI(EGL_OPENGL_ES_API))
		throw std::runtime_error("eglBindAPI(EGL_OPENGL_ES_API) failed");
	const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
	m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, contextAttributes);
	if (m_context == EGL_NO_CONTEXT)
		throw std::runtime_error("eglCreateContext for GL ES 1 failed");
	const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
	m_surface = eglCreatePbufferSurface(m_display, config, surfaceAttributes);
	if (m_surface == EGL_NO_SURFACE)
		throw std::runtime_error("eglCreatePbufferSurface failed");
	if (!eglMakeCurrent(m_display, m_surface, m_surface, m_context))
		throw std::runtime_error("eglMakeCurrent failed");
}

EglSurface::~EglSurface()
{
	eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
	if (m_surface != EGL_NO_SURFACE)
		eglDestroySurface(m_display, m_surface);
	if (m_context != EGL_NO_CONTEXT)
		eglDestroyContext(m_display, m_context);
	// The display stays initialised until the process exits (see DisplayCloser).
}

} // gltest
