/*
 * Owns one GL ES 1.1 texture and, for a render target, a framebuffer with its depth renderbuffer.
 * allocate checks size, mip count and format, creates the GL names and reserves storage; blt then
 * checks a write, converts or repacks the pixels and hands them to uploadLevel, while compressed
 * data goes to GL directly. Texture binding runs through the shared EGL_State::sm_current, and the
 * texture is unbound again after use. The GL calls need a current context, also when a live
 * texture is destroyed. m_levels is zero while there is no GL texture, which makes blt refuse
 * writes.
 */
#include <gr/ogles/EGL_Texture.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/linux/OESFramebuffer.h>
#include <gr/GraphicsException.h>
#include <lang/Array.h>
#include <lang/Debug.h>
#include <lang/Format.h>
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <climits>
#include <cstring>

// The PVRTC enumerants: Mesa's headers know them, but they belong to an IMG extension
// that a GL ES 1.1 header need not declare.
#ifndef GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG
#define GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG 0x8C00
#define GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG 0x8C01
#define GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG 0x8C02
#define GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG 0x8C03
#endif
#ifndef GL_ETC1_RGB8_OES
#define GL_ETC1_RGB8_OES 0x8D64
#endif

namespace gr
{

/** floor(log2(max(width, height))): the level of the 1x1 end of a full mip chain. */
static int fullChainLength(int width, int height)
{
	int size = width > height ? width : height;
	int levels = 0;
	// 256x64 takes eight halvings from 256 to 1, so the result is 8; 5 goes 5, 2, 1 and gives 2.
	// Sizes 0 and 1 give 0.
	while (size > 1)
	{
		size >>= 1;
		++levels;
	}
	return levels;
}

// Maps a surface format to the format and type arguments of the GL upload calls. The outputs are
// written only on success, so a caller must test the result before using them.
bool EGL_Texture::getGLFormat(const SurfaceFormat& format, unsigned int* glFormat, unsigned int* glType)
{
	unsigned int f = 0;
	unsigned int t = 0;
	switch (format.type())
	{
	case SurfaceFormat::R8G8B8:
	case SurfaceFormat::B8G8R8: f = GL_RGB; t = GL_UNSIGNED_BYTE; break;
	case SurfaceFormat::A8R8G8B8:
	case SurfaceFormat::A8B8G8R8: f = GL_RGBA; t = GL_UNSIGNED_BYTE; break;
	case SurfaceFormat::R5G6B5: f = GL_RGB; t = GL_UNSIGNED_SHORT_5_6_5; break;
	case SurfaceFormat::P8:
	case SurfaceFormat::L8: f = GL_LUMINANCE; t = GL_UNSIGNED_BYTE; break;
	case SurfaceFormat::A8L8: f = GL_LUMINANCE_ALPHA; t = GL_UNSIGNED_BYTE; break;
	case SurfaceFormat::R4G4B4A4: f = GL_RGBA; t = GL_UNSIGNED_SHORT_4_4_4_4; break;
	case SurfaceFormat::R5G5B5A1: f = GL_RGBA; t = GL_UNSIGNED_SHORT_5_5_5_1; break;
	// Compressed formats leave the type at 0, because glCompressedTexImage2D takes no type
	// argument.
	case SurfaceFormat::RGB_PVRTC_GL_2BPP: f = GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG; break;
	case SurfaceFormat::RGBA_PVRTC_GL_2BPP: f = GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG; break;
	case SurfaceFormat::RGB_PVRTC_GL_4BPP: f = GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG; break;
	case SurfaceFormat::RGBA_PVRTC_GL_4BPP: f = GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG; break;
	case SurfaceFormat::ETC1_RGB_4BPP: f = GL_ETC1_RGB8_OES; break;
	default:
		lang::Debug::printf("Trying to create texture with undefined color format: %s\n", format.toString());
		return false;
	}
	*glFormat = f;
	*glType = t;
	return true;
}

static void throwUndefinedFormat(const SurfaceFormat& format)
{
	// A texture GL cannot take would only ever draw blank: better said where it happens.
	lang::throwError<GraphicsException>(lang::Format("Trying to create texture with undefined color format: {0}", format.toString()));
}

// The GL names must be zero before allocate runs: it starts with deallocate, which would otherwise
// delete whatever names the uninitialised members happened to hold.
EGL_Texture::EGL_Texture(EGL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
	Palette* palette, int flags) :
	Texture(),
	m_textureName(0),
	m_framebuffer(0),
	m_depthRenderbuffer(0),
	m_width(width),
	m_height(height),
	m_levels(0),
	m_format(format),
	m_context(context)
{
	allocate(context, width, height, mipLevels, format, palette, flags);
}

// The context is told first, while the object is still whole. After forgetContext that step is
// skipped, but the GL names are still deleted.
EGL_Texture::~EGL_Texture()
{
	if (m_context)
		m_context->removeTexture(this);
	deallocate();
}

void EGL_Texture::forgetContext()
{
	m_context = nullptr;
}

// Returns the object to the state without GL resources. It can be called repeatedly, since every
// name is zeroed once deleted.
void EGL_Texture::deallocate()
{
	m_levels = 0;
	EGL_State& state = EGL_State::sm_current;
	if (m_textureName)
	{
		state.unbindTexture();
		glDeleteTextures(1, &m_textureName);
		// Needs the old name, so it comes before the member is zeroed. GL may give the same number
		// to a later texture, which must not be mistaken for this one.
		state.forgetTexture(m_textureName);
		m_textureName = 0;
	}
	// The zero tests also keep a plain texture from calling the oes wrappers, which throw where
	// the extension is absent.
	if (m_depthRenderbuffer)
	{
		oes::glDeleteRenderbuffersOES(1, &m_depthRenderbuffer);
		m_depthRenderbuffer = 0;
	}
	if (m_framebuffer)
	{
		oes::glDeleteFramebuffersOES(1, &m_framebuffer);
		m_framebuffer = 0;
	}
}

// Can be called again on a live texture: the old GL objects go first, so after a failed call the
// previous contents are gone too. The checks come before glGenTextures, so a rejected size, mip
// count or format leaves no name behind and m_levels at zero.
void EGL_Texture::allocate(EGL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
	Palette*, int flags)
{
	deallocate();
	m_context = context;
	m_width = width;
	m_height = height;
	m_format = format;

	if (width < 0 || height < 0)
		lang::throwError<GraphicsException>(lang::Format("Invalid texture size: {0,#}x{1,#}", width, height));

	const int chainLength = fullChainLength(width, height);
	GLint maxSize = 0;
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
	if (maxSize < width || maxSize < height)
		lang::throwError<GraphicsException>(lang::Format("Texture is too large: {0,#}x{1,#}, maximum supported size: {2,#}x{3,#}",
			width, height, maxSize, maxSize));
	// Levels past the 1x1 one do not exist: GL would refuse them one by one without a word.
	// A negative count would make not even level 0.
	if (mipLevels < 0 || mipLevels > chainLength)
		lang::throwError<GraphicsException>(lang::Format("Texture {0,#}x{1,#} cannot have {2} mip levels below the first, at most {3}",
			width, height, mipLevels, chainLength));

	unsigned int glFormat = 0;
	unsigned int glType = 0;
	if (!getGLFormat(format, &glFormat, &glType))
		throwUndefinedFormat(format);

	glGenTextures(1, &m_textureName);
	// Compressed levels get their storage only from blt, but the same count bounds them.
	m_levels = mipLevels + 1;
	EGL_State& state = EGL_State::sm_current;
	state.setActiveTexture(GL_TEXTURE0);
	state.bindTexture(m_textureName);

	// A mipmapping filter makes GL treat the texture as incomplete unless every level down to 1x1
	// exists. A 256x256 texture therefore gets it only with mipLevels 8; with 3 it falls back to
	// plain GL_LINEAR.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipLevels == chainLength ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

	// Compressed levels get their storage from their blt.
	if (!format.isCompressed())
	{
		for (int level = 0; level <= mipLevels; ++level)
		{
			// The shorter side reaches zero before the longer one reaches 1, and GL wants at least
			// 1. Level 5 of a 64x16 texture has 64 >> 5 = 2 and 16 >> 5 = 0, so it becomes 2x1.
			const int w = (width >> level) > 1 ? (width >> level) : 1;
			const int h = (height >> level) > 1 ? (height >> level) : 1;
			// A null pointer reserves the level with undefined contents, to be filled later by
			// glTexSubImage2D. GL ES 1.1 requires the internal format to equal the pixel format,
			// hence glFormat twice.
			glTexImage2D(GL_TEXTURE_2D, level, glFormat, w, h, 0, glFormat, glType, nullptr);
		}
	}

	// Must run before the unbind below, because createRenderTarget sets wrap modes on the
	// currently bound texture.
	if (flags & FLAG_RENDERTARGET)
		createRenderTarget();
	state.unbindTexture();
}

// Attaches level 0 as colour buffer and a new depth buffer, then clears both. The texture must
// already have its storage and be bound. If the framebuffer is incomplete, all GL objects
// including the texture are released before the throw.
void EGL_Texture::createRenderTarget()
{
	oes::glGenFramebuffersOES(1, &m_framebuffer);
	oes::glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_framebuffer);
	oes::glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, m_textureName, 0);
	oes::glGenRenderbuffersOES(1, &m_depthRenderbuffer);
	oes::glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_depthRenderbuffer);
	// The OES extension demands that all attachments have the same size, so the depth buffer takes
	// the texture's.
	oes::glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, m_width, m_height);
	oes::glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, m_depthRenderbuffer);
	const GLenum status = oes::glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
	if (status != GL_FRAMEBUFFER_COMPLETE_OES)
	{
		// Drawing into an incomplete framebuffer silently does nothing: refuse it here.
		oes::glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
		oes::glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
		const SurfaceFormat format = m_format;
		const int width = m_width;
		const int height = m_height;
		deallocate();
		lang::throwError<GraphicsException>(lang::Format("Render target {0,#}x{1,#} {2} is incomplete (framebuffer status {3,x})",
			width, height, format.toString(), static_cast<unsigned int>(status)));
	}
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

	EGL_State& state = EGL_State::sm_current;
	// The scissor box belongs to the screen and would leave part of a larger target
	// uncleared; 2-D drawing enables the test again with its clip rectangle.
	state.disable(GL_SCISSOR_TEST);
	// glClear obeys the depth mask, so the depth buffer would keep undefined values if writing
	// were off here.
	state.setDepthMask(true);
	state.setClearColor(1.f, 0.f, 1.f, 1.f);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	state.setDepthMask(false);
	oes::glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
	oes::glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
}

// Writes a rectangle of pixels into one mip level. x, y, width and height count in that level's
// own pixels, and a srcPitch of zero or less means tightly packed rows. An empty rectangle returns
// before any check, even for a level that does not exist.
void EGL_Texture::blt(int x, int y, const void* src, int srcPitch, int level, int width, int height,
	const SurfaceFormat& srcFormat, const void* srcPalette, const SurfaceFormat& srcPaletteFormat)
{
	if (width <= 0 || height <= 0)
		return;
	// GL would only set an error flag for a level never made, and the write would be lost unseen.
	if (level < 0 || level >= m_levels)
		lang::throwError<GraphicsException>(lang::Format("Texture write to level {0} of texture \"{1}\", which has only levels 0 to {2}",
			level, m_name, m_levels - 1));
	const int levelWidth = (m_width >> level) > 1 ? (m_width >> level) : 1;
	const int levelHeight = (m_height >> level) > 1 ? (m_height >> level) : 1;
	// Compared by subtraction so that x + width cannot overflow. In a level 32 wide, a write of
	// width 16 may start at x 16 at most; a write wider than the level gives a negative limit,
	// which no valid x passes.
	if (x < 0 || y < 0 || x > levelWidth - width || y > levelHeight - height)
		lang::throwError<GraphicsException>(lang::Format("Texture write of {0,#}x{1,#} lies outside level {2} of texture \"{3}\"",
			width, height, level, m_name));

	if (m_format.isCompressed())
	{
		// Compressed blocks are passed to GL as they are, with no conversion step, so the source
		// must be in exactly the texture's format.
		if (srcFormat != m_format)
			lang::throwError<GraphicsException>(lang::Format("Cannot write {0} pixels into a {1} texture",
				srcFormat.toString(), m_format.toString()));
		unsigned int glFormat = 0;
		unsigned int glType = 0;
		getGLFormat(m_format, &glFormat, &glType);
		EGL_State& state = EGL_State::sm_current;
		state.setActiveTexture(GL_TEXTURE0);
		state.bindTexture(m_textureName);
		glCompressedTexImage2D(GL_TEXTURE_2D, level, glFormat, width, height, 0,
			static_cast<GLsizei>(m_format.getMemoryUsage(width, height)), src);
		state.unbindTexture();
		return;
	}

	// GL ES 1.1 takes only tightly packed rows in the texture's own layout; anything else is
	// converted (or repacked) here, so that every format arrives with the right colours.
	const int rowBytes = static_cast<int>(m_format.getMemoryUsage(width, 1));
	const int64_t totalBytes = m_format.getMemoryUsage(width, height);
	// Guards the casts to int below, and keeps row * rowBytes within int in the repacking loop.
	if (totalBytes > INT_MAX)
		lang::throwError<GraphicsException>(lang::Format("Texture write of {0,#}x{1,#} is too large", width, height));
	// Declared outside the branches because pixels may point into it until uploadLevel returns.
	lang::Array<unsigned char> converted;
	const void* pixels = src;
	if (srcFormat != m_format)
	{
		// For a compressed source the pitch covers one row of blocks, which is four pixels high,
		// rather than one row of pixels.
		if (srcPitch <= 0)
			srcPitch = static_cast<int>(srcFormat.getMemoryUsage(width, srcFormat.isCompressed() ? 4 : 1));
		converted.resize(static_cast<int>(totalBytes));
		m_format.copyPixels(converted.data(), rowBytes, SurfaceFormat(), nullptr,
			srcFormat, src, srcPitch, srcPaletteFormat, srcPalette, width, height);
		pixels = converted.data();
	}
	else if (srcPitch > 0 && srcPitch != rowBytes)
	{
		// Same layout but padded rows: with rowBytes 9 and srcPitch 12, row 2 is read at byte 24
		// and written at byte 18, dropping three bytes of padding per row.
		converted.resize(static_cast<int>(totalBytes));
		for (int row = 0; row < height; ++row)
			std::memcpy(converted.data() + row * rowBytes, static_cast<const unsigned char*>(src) + int64_t(row) * srcPitch, rowBytes);
		pixels = converted.data();
	}
	uploadLevel(x, y, pixels, level, width, height);
}

// Replaces part of an existing level, so allocate must have reserved it. Expects tightly packed
// rows in the texture's own format, as blt prepares them.
void EGL_Texture::uploadLevel(int x, int y, const void* pixels, int level, int width, int height)
{
	unsigned int glFormat = 0;
	unsigned int glType = 0;
	if (!getGLFormat(m_format, &glFormat, &glType))
		throwUndefinedFormat(m_format);
	EGL_State& state = EGL_State::sm_current;
	state.setActiveTexture(GL_TEXTURE0);
	state.bindTexture(m_textureName);
	// GL's default alignment is 4: three RGB pixels take 9 bytes, but GL would step 12 to the next
	// row and skew the image.
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, glFormat, glType, pixels);
	state.unbindTexture();
}

int EGL_Texture::width() const
{
	return m_width;
}

int EGL_Texture::height() const
{
	return m_height;
}

SurfaceFormat EGL_Texture::format() const
{
	return m_format;
}

void EGL_Texture::clear()
{
}

Rect EGL_Texture::rect() const
{
	return Rect(m_width, m_height);
}

void EGL_Texture::getData(void**, int*) const
{
}

const lang::String& EGL_Texture::getName() const
{
	return m_name;
}

void EGL_Texture::setName(const lang::String& name)
{
	m_name = name;
}

} // gr
