/*
 * Chooses a texture format that OpenGL ES can take for a requested one. The choice for ETC1 and
 * PVRTC depends on the extension list, which comes from the driver unless an override has been
 * set. The override is shared static state without locking, so set it before formats are
 * converted.
 */
#include <gr/ogles/EGL_CompatibleFormat.h>
#include <lang/String.h>
#include <GLES/gl.h>
#include <cstring>

namespace gr
{

static bool s_overridden = false;
static lang::String s_extensionsOverride;

// Null ends the override and brings back the driver's list.
void setGLExtensionsOverride(const char* extensions)
{
	s_overridden = extensions != nullptr;
	s_extensionsOverride = extensions ? extensions : "";
}

const char* getGLExtensions()
{
	if (s_overridden)
		return s_extensionsOverride.c_str();
	// Returns null when no GL context is current, which is reported as an empty list.
	const GLubyte* extensions = glGetString(GL_EXTENSIONS);
	return extensions ? reinterpret_cast<const char*>(extensions) : "";
}

bool hasExtension(const char* extensions, const char* name)
{
	const size_t length = std::strlen(name);
	if (length == 0)
		return false;
	// A hit counts only as a whole word, since one extension name can be the beginning of another;
	// after a partial hit the search resumes one character further on.
	for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name))
	{
		const bool starts = p == extensions || p[-1] == ' ';
		const bool ends = p[length] == 0 || p[length] == ' ';
		if (starts && ends)
			return true;
	}
	return false;
}

SurfaceFormat convertToCompatibleSurfaceFormat(const SurfaceFormat& format)
{
	switch (format.type())
	{
	case SurfaceFormat::R8G8B8:
		// Same size with red in the first byte, the order GL_RGB expects.
		return SurfaceFormat(SurfaceFormat::B8G8R8);
	case SurfaceFormat::ETC1_RGB_4BPP:
		// ETC1 carries no alpha, so a 16-bit opaque format can replace it.
		return hasExtension(getGLExtensions(), "GL_OES_compressed_ETC1_RGB8_texture") ? format
			: SurfaceFormat(SurfaceFormat::R5G6B5);
	case SurfaceFormat::RGB_PVRTC_GL_2BPP:
	case SurfaceFormat::RGBA_PVRTC_GL_2BPP:
	case SurfaceFormat::RGB_PVRTC_GL_4BPP:
	case SurfaceFormat::RGBA_PVRTC_GL_4BPP:
		return hasExtension(getGLExtensions(), "GL_IMG_texture_compression_pvrtc") ? format
			: SurfaceFormat(SurfaceFormat::A8B8G8R8);
	// Taken by GL ES 1.1 as they lie in memory.
	case SurfaceFormat::B8G8R8:
	case SurfaceFormat::A8B8G8R8:
	case SurfaceFormat::R5G6B5:
	case SurfaceFormat::L8:
	case SurfaceFormat::A8L8:
	case SurfaceFormat::R4G4B4A4:
	case SurfaceFormat::R5G5B5A1:
	// No colour to convert: the texture reports them.
	case SurfaceFormat::UNKNOWN:
	case SurfaceFormat::D32:
	case SurfaceFormat::D24:
	case SurfaceFormat::D16:
	case SurfaceFormat::D24S8:
		return format;
	// The remaining formats become 32-bit RGBA, which has room for alpha.
	default:
		return SurfaceFormat(SurfaceFormat::A8B8G8R8);
	}
}

} // gr
