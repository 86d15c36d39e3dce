#ifndef GR_OGLES_EGL_COMPATIBLEFORMAT_H
#define GR_OGLES_EGL_COMPATIBLEFORMAT_H

#include <gr/SurfaceFormat.h>

namespace gr
{

/**
 * The format a texture keeps for pixels of the requested format. Formats GL ES 1.1 takes
 * as they are stay; R8G8B8 and A8R8G8B8 become their byte-order twins; ETC1 and PVRTC stay
 * only where the GL lists their extension (else ETC1 becomes R5G6B5 and PVRTC A8B8G8R8,
 * decoded while read); every other colour format becomes A8B8G8R8. Formats without
 * colour channels (UNKNOWN, depth) are returned unchanged and refused by the texture.
 */
SurfaceFormat convertToCompatibleSurfaceFormat(const SurfaceFormat& format);

/** True when the space-separated list holds name as a whole word. */
bool hasExtension(const char* extensions, const char* name);

/**
 * The extension string the format choice reads: glGetString(GL_EXTENSIONS), or the text
 * set with setGLExtensionsOverride so that both sides of each test can be reached on
 * one driver.
 */
const char* getGLExtensions();

/** Replaces the GL's extension string for format choices; null returns to the GL's own. */
void setGLExtensionsOverride(const char* extensions);

} // gr

#endif
