/*
 * Keeps one process-wide list of GL calls in the order they were made, and defines the wrappers
 * that fill it. A wrapper turns selected arguments into doubles, appends them through
 * GLCallLog::record and then calls the real function; tests empty the list, run some code and read
 * it back. The position of an argument in the list is part of the contract, because tests index or
 * compare the recorded values directly. The list has no lock, so GL calls and reads of the log
 * belong on one thread.
 */
#include "GLCallLog.h"

#include <GLES/gl.h>
#include <sstream>

namespace gltest
{

// The list is built on first use, so a call recorded while other static objects are still being
// initialised finds it ready.
static std::vector<GLCall>& log()
{
	static std::vector<GLCall> calls;
	return calls;
}

void GLCallLog::clear()
{
	log().clear();
}

// The name is copied into the entry and the arguments are moved, so neither has to outlive the
// call. Entries pile up until clear(). A double holds any 32-bit integer or GLfloat exactly, so
// tests can compare values with ==.
void GLCallLog::record(const char* name, std::vector<double> args)
{
	log().push_back(GLCall{name, std::move(args)});
}

// This is the live list, not a snapshot. A further wrapped GL call or a clear() may invalidate
// iterators and pointers into it, so make no GL calls while walking it.
const std::vector<GLCall>& GLCallLog::calls()
{
	return log();
}

// Compares the whole name, so "glTexImage2D" does not count glCompressedTexImage2D. Gives 0 for a
// name that was not recorded.
int GLCallLog::count(const std::string& name)
{
	int n = 0;
	for (const GLCall& call : log())
		if (call.name == name)
			++n;
	return n;
}

std::string GLCallLog::dump()
{
	// Enums appear as decimal numbers: binding texture 5 to GL_TEXTURE_2D prints
	// glBindTexture(3553,5). The stream's default of six significant digits shortens large values,
	// so 1234567 prints as 1.23457e+06; the log itself keeps the exact value.
	std::ostringstream out;
	for (const GLCall& call : log())
	{
		out << call.name << "(";
		for (size_t i = 0; i < call.args.size(); ++i)
			out << (i ? "," : "") << call.args[i];
		out << ")\n";
	}
	return out.str();
}

} // gltest

using gltest::GLCallLog;

// The wrappers: each records the call, then forwards it unchanged to Mesa.
extern "C" {

// With the linker's --wrap=glEnable, calls to glEnable from other object files go to
// __wrap_glEnable, and __real_glEnable names the original. A new function needs both lines here
// and its own linker option. C linkage carries no parameter types, so the linker cannot notice a
// declaration that differs from the GL header.
void __real_glEnable(GLenum);
// The call is logged whether or not it changes GL's state, so redundant calls show up in the
// counts.
void __wrap_glEnable(GLenum cap) { GLCallLog::record("glEnable", {double(cap)}); __real_glEnable(cap); }
void __real_glDisable(GLenum);
void __wrap_glDisable(GLenum cap) { GLCallLog::record("glDisable", {double(cap)}); __real_glDisable(cap); }
void __real_glActiveTexture(GLenum);
void __wrap_glActiveTexture(GLenum unit) { GLCallLog::record("glActiveTexture", {double(unit)}); __real_glActiveTexture(unit); }
void __real_glClientActiveTexture(GLenum);
void __wrap_glClientActiveTexture(GLenum unit) { GLCallLog::record("glClientActiveTexture", {double(unit)}); __real_glClientActiveTexture(unit); }
void __real_glBindTexture(GLenum, GLuint);
void __wrap_glBindTexture(GLenum target, GLuint name) { GLCallLog::record("glBindTexture", {double(target), double(name)}); __real_glBindTexture(target, name); }
void __real_glEnableClientState(GLenum);
void __wrap_glEnableClientState(GLenum array) { GLCallLog::record("glEnableClientState", {double(array)}); __real_glEnableClientState(array); }
void __real_glDisableClientState(GLenum);
void __wrap_glDisableClientState(GLenum array) { GLCallLog::record("glDisableClientState", {double(array)}); __real_glDisableClientState(array); }
void __real_glBindBuffer(GLenum, GLuint);
void __wrap_glBindBuffer(GLenum target, GLuint name) { GLCallLog::record("glBindBuffer", {double(target), double(name)}); __real_glBindBuffer(target, name); }
void __real_glBufferData(GLenum, GLsizeiptr, const void*, GLenum);
// Only target and size are logged; the contents and the usage hint are passed on but leave no
// trace.
void __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) { GLCallLog::record("glBufferData", {double(target), double(size)}); __real_glBufferData(target, size, data, usage); }
void __real_glBlendFunc(GLenum, GLenum);
void __wrap_glBlendFunc(GLenum s, GLenum d) { GLCallLog::record("glBlendFunc", {double(s), double(d)}); __real_glBlendFunc(s, d); }
void __real_glDepthFunc(GLenum);
void __wrap_glDepthFunc(GLenum f) { GLCallLog::record("glDepthFunc", {double(f)}); __real_glDepthFunc(f); }
void __real_glDepthMask(GLboolean);
void __wrap_glDepthMask(GLboolean b) { GLCallLog::record("glDepthMask", {double(b)}); __real_glDepthMask(b); }
void __real_glFrontFace(GLenum);
void __wrap_glFrontFace(GLenum m) { GLCallLog::record("glFrontFace", {double(m)}); __real_glFrontFace(m); }
void __real_glLineWidth(GLfloat);
void __wrap_glLineWidth(GLfloat w) { GLCallLog::record("glLineWidth", {double(w)}); __real_glLineWidth(w); }
void __real_glClearColor(GLfloat, GLfloat, GLfloat, GLfloat);
// The floats are widened, not rounded: 0.1f is logged as the double nearest to that float, which
// is not equal to 0.1. Expected values have to be written as floats.
void __wrap_glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { GLCallLog::record("glClearColor", {r, g, b, a}); __real_glClearColor(r, g, b, a); }
void __real_glClear(GLbitfield);
void __wrap_glClear(GLbitfield mask) { GLCallLog::record("glClear", {double(mask)}); __real_glClear(mask); }
void __real_glViewport(GLint, GLint, GLsizei, GLsizei);
void __wrap_glViewport(GLint x, GLint y, GLsizei w, GLsizei h) { GLCallLog::record("glViewport", {double(x), double(y), double(w), double(h)}); __real_glViewport(x, y, w, h); }
void __real_glScissor(GLint, GLint, GLsizei, GLsizei);
void __wrap_glScissor(GLint x, GLint y, GLsizei w, GLsizei h) { GLCallLog::record("glScissor", {double(x), double(y), double(w), double(h)}); __real_glScissor(x, y, w, h); }
void __real_glMatrixMode(GLenum);
void __wrap_glMatrixMode(GLenum mode) { GLCallLog::record("glMatrixMode", {double(mode)}); __real_glMatrixMode(mode); }
void __real_glLoadMatrixf(const GLfloat*);
void __wrap_glLoadMatrixf(const GLfloat* m)
{
	// Copies all 16 values, in the column order GL uses, so the entry stays right when the caller
	// reuses its array. The pointer is read before GL sees it and must therefore point to 16
	// floats.
	std::vector<double> values(m, m + 16);
	GLCallLog::record("glLoadMatrixf", std::move(values));
	__real_glLoadMatrixf(m);
}
void __real_glColor4f(GLfloat, GLfloat, GLfloat, GLfloat);
void __wrap_glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { GLCallLog::record("glColor4f", {r, g, b, a}); __real_glColor4f(r, g, b, a); }
void __real_glTexEnvi(GLenum, GLenum, GLint);
void __wrap_glTexEnvi(GLenum target, GLenum name, GLint value) { GLCallLog::record("glTexEnvi", {double(target), double(name), double(value)}); __real_glTexEnvi(target, name, value); }
void __real_glLightfv(GLenum, GLenum, const GLfloat*);
// The values are left out: how many v points to depends on name, four for GL_POSITION but one for
// GL_SPOT_CUTOFF, so copying a fixed four could read past the array.
void __wrap_glLightfv(GLenum light, GLenum name, const GLfloat* v) { GLCallLog::record("glLightfv", {double(light), double(name)}); __real_glLightfv(light, name, v); }
void __real_glMaterialfv(GLenum, GLenum, const GLfloat*);
void __wrap_glMaterialfv(GLenum face, GLenum name, const GLfloat* v) { GLCallLog::record("glMaterialfv", {double(face), double(name)}); __real_glMaterialfv(face, name, v); }
void __real_glTexParameteri(GLenum, GLenum, GLint);
// The parameter name is args[1] and its value args[2], which is where the filter test looks.
void __wrap_glTexParameteri(GLenum target, GLenum name, GLint value) { GLCallLog::record("glTexParameteri", {double(target), double(name), double(value)}); __real_glTexParameteri(target, name, value); }
void __real_glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
void __wrap_glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format, GLenum type, const void* data)
{
	// Target, internal format, border and data are left out, so level is args[0]. An entry does
	// not tell whether pixels were passed or only storage was reserved with a null pointer.
	GLCallLog::record("glTexImage2D", {double(level), double(w), double(h), double(format), double(type)});
	__real_glTexImage2D(target, level, internal, w, h, border, format, type, data);
}
void __real_glTexSubImage2D(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
void __wrap_glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, const void* data)
{
	// The offset comes between level and size, so width is args[3] here but args[1] for
	// glTexImage2D.
	GLCallLog::record("glTexSubImage2D", {double(level), double(x), double(y), double(w), double(h), double(format), double(type)});
	__real_glTexSubImage2D(target, level, x, y, w, h, format, type, data);
}
void __real_glCompressedTexImage2D(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*);
void __wrap_glCompressedTexImage2D(GLenum target, GLint level, GLenum internal, GLsizei w, GLsizei h, GLint border, GLsizei size, const void* data)
{
	// A compressed upload has no format and type, so the internal format is logged instead, along
	// with the byte count. An 8x4 ETC1 level has two blocks of 8 bytes and logs a size of 16.
	GLCallLog::record("glCompressedTexImage2D", {double(level), double(internal), double(w), double(h), double(size)});
	__real_glCompressedTexImage2D(target, level, internal, w, h, border, size, data);
}
void __real_glDrawArrays(GLenum, GLint, GLsizei);
void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) { GLCallLog::record("glDrawArrays", {double(mode), double(first), double(count)}); __real_glDrawArrays(mode, first, count); }
void __real_glDrawElements(GLenum, GLsizei, GLenum, const void*);
// The indices argument is left out; with an element buffer bound it is a byte offset, otherwise an
// address that may differ between runs.
void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) { GLCallLog::record("glDrawElements", {double(mode), double(count), double(type)}); __real_glDrawElements(mode, count, type, indices); }
void __real_glVertexPointer(GLint, GLenum, GLsizei, const void*);
void __wrap_glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* p) { GLCallLog::record("glVertexPointer", {double(size), double(type), double(stride)}); __real_glVertexPointer(size, type, stride, p); }
void __real_glColorPointer(GLint, GLenum, GLsizei, const void*);
void __wrap_glColorPointer(GLint size, GLenum type, GLsizei stride, const void* p) { GLCallLog::record("glColorPointer", {double(size), double(type), double(stride)}); __real_glColorPointer(size, type, stride, p); }
void __real_glNormalPointer(GLenum, GLsizei, const void*);
// Normals always have three components, so there is no size argument: type is args[0] and stride
// args[1], one place earlier than for the other array pointers.
void __wrap_glNormalPointer(GLenum type, GLsizei stride, const void* p) { GLCallLog::record("glNormalPointer", {double(type), double(stride)}); __real_glNormalPointer(type, stride, p); }
void __real_glTexCoordPointer(GLint, GLenum, GLsizei, const void*);
void __wrap_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* p) { GLCallLog::record("glTexCoordPointer", {double(size), double(type), double(stride)}); __real_glTexCoordPointer(size, type, stride, p); }

} // extern "C"
