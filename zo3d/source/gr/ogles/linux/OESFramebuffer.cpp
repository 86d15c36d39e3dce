/*
 * Forwards the OES framebuffer calls to the driver, whose entry points are fetched at run time
 * through eglGetProcAddress. Each wrapper keeps its own static pointer, which lookUp fills on
 * first use, and then passes its arguments on unchanged. The wrappers share their names with the
 * GL functions but live in gr::oes, so callers must qualify them. A missing function raises a
 * GraphicsException at the call that needs it, not at startup.
 */
#include <gr/ogles/linux/OESFramebuffer.h>
#include <gr/GraphicsException.h>
#include <lang/Format.h>
#include <EGL/egl.h>

GLuint EAGLBackbufferFrameBuffer = 0;

namespace gr
{

namespace oes
{

// Looked up once per function; the driver's address stays valid for the process.
template <class F>
static F lookUp(F& cached, const char* name)
{
	// A failed lookup leaves the pointer null, so the next call asks again and throws again
	// instead of jumping to address zero.
	if (!cached)
	{
		// The cast is unchecked: F comes from the caller's static pointer, so its type must match
		// the function named by the string.
		cached = reinterpret_cast<F>(eglGetProcAddress(name));
		if (!cached)
			lang::throwError<GraphicsException>(lang::Format("OpenGL ES extension function {0} is not available", name));
	}
	return cached;
}

void glGenFramebuffersOES(GLsizei n, GLuint* framebuffers)
{
	static PFNGLGENFRAMEBUFFERSOESPROC f = nullptr;
	lookUp(f, "glGenFramebuffersOES")(n, framebuffers);
}

void glDeleteFramebuffersOES(GLsizei n, const GLuint* framebuffers)
{
	static PFNGLDELETEFRAMEBUFFERSOESPROC f = nullptr;
	lookUp(f, "glDeleteFramebuffersOES")(n, framebuffers);
}

void glBindFramebufferOES(GLenum target, GLuint framebuffer)
{
	static PFNGLBINDFRAMEBUFFEROESPROC f = nullptr;
	lookUp(f, "glBindFramebufferOES")(target, framebuffer);
}

void glFramebufferTexture2DOES(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)
{
	static PFNGLFRAMEBUFFERTEXTURE2DOESPROC f = nullptr;
	lookUp(f, "glFramebufferTexture2DOES")(target, attachment, textarget, texture, level);
}

// The only wrapper with a result; the others return nothing.
GLenum glCheckFramebufferStatusOES(GLenum target)
{
	static PFNGLCHECKFRAMEBUFFERSTATUSOESPROC f = nullptr;
	return lookUp(f, "glCheckFramebufferStatusOES")(target);
}

void glGenRenderbuffersOES(GLsizei n, GLuint* renderbuffers)
{
	static PFNGLGENRENDERBUFFERSOESPROC f = nullptr;
	lookUp(f, "glGenRenderbuffersOES")(n, renderbuffers);
}

void glDeleteRenderbuffersOES(GLsizei n, const GLuint* renderbuffers)
{
	static PFNGLDELETERENDERBUFFERSOESPROC f = nullptr;
	lookUp(f, "glDeleteRenderbuffersOES")(n, renderbuffers);
}

void glBindRenderbufferOES(GLenum target, GLuint renderbuffer)
{
	static PFNGLBINDRENDERBUFFEROESPROC f = nullptr;
	lookUp(f, "glBindRenderbufferOES")(target, renderbuffer);
}

void glRenderbufferStorageOES(GLenum target, GLenum internalformat, GLsizei width, GLsizei height)
{
	static PFNGLRENDERBUFFERSTORAGEOESPROC f = nullptr;
	lookUp(f, "glRenderbufferStorageOES")(target, internalformat, width, height);
}

void glFramebufferRenderbufferOES(GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer)
{
	static PFNGLFRAMEBUFFERRENDERBUFFEROESPROC f = nullptr;
	lookUp(f, "glFramebufferRenderbufferOES")(target, attachment, renderbuffertarget, renderbuffer);
}

// If the lookup throws, params is left unwritten.
void glGetRenderbufferParameterivOES(GLenum target, GLenum pname, GLint* params)
{
	static PFNGLGETRENDERBUFFERPARAMETERIVOESPROC f = nullptr;
	lookUp(f, "glGetRenderbufferParameterivOES")(target, pname, params);
}

} // oes

} // gr
