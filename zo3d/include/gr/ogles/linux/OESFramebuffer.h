#ifndef GR_OGLES_LINUX_OESFRAMEBUFFER_H
#define GR_OGLES_LINUX_OESFRAMEBUFFER_H

#include <GLES/gl.h>
#include <GLES/glext.h>

/**
 * GL name of the framebuffer that draws to the screen: the platform's GL view writes it
 * whenever it creates its framebuffer, and the rendering context binds it to return to
 * the screen after drawing into a texture. With an EGL window or pbuffer surface the
 * screen is the default framebuffer, 0.
 */
extern GLuint EAGLBackbufferFrameBuffer;

namespace gr
{

/**
 * The OES framebuffer-object functions. Debian's libGLESv1_CM exports no extension
 * function, so they are looked up through eglGetProcAddress on first use, here and
 * nowhere else. Each throws gr::GraphicsException when the driver lacks the function.
 */
namespace oes
{

void glGenFramebuffersOES(GLsizei n, GLuint* framebuffers);
void glDeleteFramebuffersOES(GLsizei n, const GLuint* framebuffers);
void glBindFramebufferOES(GLenum target, GLuint framebuffer);
void glFramebufferTexture2DOES(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level);
GLenum glCheckFramebufferStatusOES(GLenum target);
void glGenRenderbuffersOES(GLsizei n, GLuint* renderbuffers);
void glDeleteRenderbuffersOES(GLsizei n, const GLuint* renderbuffers);
void glBindRenderbufferOES(GLenum target, GLuint renderbuffer);
void glRenderbufferStorageOES(GLenum target, GLenum internalformat, GLsizei width, GLsizei height);
void glFramebufferRenderbufferOES(GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer);
void glGetRenderbufferParameterivOES(GLenum target, GLenum pname, GLint* params);

} // oes

} // gr

#endif
