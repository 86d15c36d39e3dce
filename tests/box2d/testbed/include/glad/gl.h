// Stand-in for the GL loader Box2D's testbed draws with (testbed/draw.h includes it):
// the scenes run headless and draw nothing, so nothing of GL is needed.
#ifndef BOX2DTESTBED_GLAD_GL_H
#define BOX2DTESTBED_GLAD_GL_H
#endif
