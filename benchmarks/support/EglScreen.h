#ifndef ZO_BENCHMARKS_SUPPORT_EGLSCREEN_H
#define ZO_BENCHMARKS_SUPPORT_EGLSCREEN_H

#include "EglSurface.h"

#include <gr/Context.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/EGL_createContext.h>
#include <lang/Ptr.h>

namespace benchsupport
{

/**
 * The GL ES back end's context on an off-screen surface of Mesa's surfaceless platform,
 * fresh for each benchmark function (the back end's state starts over with it).
 */
struct EglScreen
{
	gltest::EglSurface surface;
	lang::Ptr<gr::Context> context;

	EglScreen(int width, int height) : surface(width, height)
	{
		EGL_State::sm_current = EGL_State();
		context = gr::EGL_createContext(width, height, gr::Context::ORIENTATION_0, nullptr);
	}
	~EglScreen() { context = nullptr; }
};

} // benchsupport

#endif
