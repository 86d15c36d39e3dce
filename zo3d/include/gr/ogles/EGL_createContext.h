#ifndef GR_OGLES_EGL_CREATECONTEXT_H
#define GR_OGLES_EGL_CREATECONTEXT_H

#include <gr/Context.h>

namespace gr
{

class EGL_Context;

/**
 * Creates the OpenGL ES rendering context with its built-in shader templates. width and
 * height are the view's size in the device's unrotated orientation; present is called
 * when a frame is shown. A GL context must be current. The result's reference count is 0.
 */
Context* EGL_createContext(int width, int height, Context::OrientationType orientation, void (*present)());

/** Registers the twelve built-in shader templates on a context. */
void createShaders(EGL_Context* context);

} // gr

#endif
