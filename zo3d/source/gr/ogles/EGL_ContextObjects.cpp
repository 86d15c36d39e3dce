#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_CompatibleFormat.h>
#include <gr/ogles/EGL_Image.h>
#include <gr/ogles/EGL_Palette.h>
#include <gr/ogles/EGL_Primitive.h>
#include <gr/ogles/EGL_Shader.h>
#include <gr/ogles/EGL_Texture.h>
#include <gr/GraphicsException.h>
#include <img/ImageReader.h>
#include <io/FileFormat.h>
#include <io/FileInputStream.h>
#include <io/PathName.h>
#include <lang/Debug.h>
#include <lang/Format.h>
#include <climits>

// The factory half of the GL context: textures, images, primitives, shaders and palettes.

namespace gr
{

/** The allocation counters only grow; they stop at the largest int rather than wrap. */
static void addMemory(int& counter, int64_t bytes)
{
	const int64_t sum = int64_t(counter) + bytes;
	counter = sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

Texture* EGL_Context::createTexture(int width, int height, int mipLevels, const SurfaceFormat& format,
	Palette* palette, int flags)
{
	EGL_Texture* texture = new EGL_Texture(this, width, height, mipLevels, convertToCompatibleSurfaceFormat(format),
		palette, flags);
	statistics.allocatedTextures += 1;
	addMemory(statistics.allocatedTextureMemory, texture->format().getMemoryUsage(width, height));
	m_textures.add(texture);
	return texture;
}

Image* EGL_Context::createImage(int width, int height, int mipLevels, const SurfaceFormat& format, Palette* palette)
{
	EGL_Image* image = new EGL_Image(this, width, height, mipLevels, convertToCompatibleSurfaceFormat(format), palette);
	statistics.allocatedImages += 1;
	addMemory(statistics.allocatedImageMemory, image->format().getMemoryUsage(width, height));
	return image;
}

/**
 * Reads every level of the reader's file, converted to format, and hands each to upload
 * (level, pixels, pitch, width, height). Returns the bytes of the levels above the first.
 */
template <class Upload>
static int64_t readLevels(img::ImageReader& reader, const SurfaceFormat& format, Upload upload)
{
	int64_t extraMemory = 0;
	lang::Array<unsigned char> pixels;
	for (int level = 0; level < reader.mipLevels(); ++level)
	{
		const int width = reader.surfaceWidth();
		const int height = reader.surfaceHeight();
		const int64_t bytes = format.getMemoryUsage(width, height);
		const int64_t pitch = format.getMemoryUsage(width, 1);
		// The reader has bounded the sides; a format of many bytes a pixel can still pass an int.
		if (bytes <= 0 || bytes > INT_MAX || pitch > INT_MAX)
			lang::throwError<GraphicsException>(lang::Format("Image level {0} of {1,#}x{2,#} {3} is too large to load",
				level, width, height, format.toString()));
		pixels.clear();
		pixels.resize(static_cast<int>(bytes), 0);
		reader.readSurface(pixels.data(), static_cast<int>(pitch), width, height, format, nullptr, SurfaceFormat());
		upload(level, pixels.data(), static_cast<int>(pitch), width, height);
		if (level > 0)
			extraMemory += bytes;
	}
	return extraMemory;
}

Texture* EGL_Context::createTexture(const lang::String& fileName)
{
	io::FileInputStream in(fileName);
	lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::guessFileFormat(fileName));
	const int width = reader->surfaceWidth();
	const int height = reader->surfaceHeight();
	const int mipLevels = reader->mipLevels();

	// The texture flag 2 is passed on as it always was; the texture does not act on it.
	Texture* texture = createTexture(width, height, mipLevels - 1, reader->format(), nullptr, 2);
	try
	{
		texture->setName(fileName);
		lang::Debug::printf("Loading texture %s: %dx%d %s (as %s) mips: %d\n", fileName.c_str(), width, height,
			reader->format().toString(), texture->format().toString(), mipLevels - 1);

		const SurfaceFormat format = texture->format();
		const int64_t extraMemory = readLevels(*reader, format,
			[&](int level, const void* pixels, int pitch, int w, int h)
			{ texture->blt(0, 0, pixels, pitch, level, w, h, format, nullptr, SurfaceFormat()); });
		addMemory(statistics.allocatedTextureMemory, extraMemory);
	}
	catch (...)
	{
		// Nobody holds a reference yet: a damaged file must not leave a half-read texture behind.
		delete texture;
		throw;
	}
	return texture;
}

Image* EGL_Context::createImage(const lang::String& fileName)
{
	io::FileInputStream in(fileName);
	lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::guessFileFormat(fileName));
	const int width = reader->surfaceWidth();
	const int height = reader->surfaceHeight();
	const int mipLevels = reader->mipLevels();

	Image* image = createImage(width, height, mipLevels - 1, reader->format(), nullptr);
	try
	{
		Texture* texture = image->getTexture();
		texture->setName(fileName);
		lang::Debug::printf("Loading image %s: %dx%d %s (as %dx%d %s) mips: %d\n", fileName.c_str(), width, height,
			reader->format().toString(), texture->width(), texture->height(), image->format().toString(), mipLevels - 1);

		const SurfaceFormat format = image->format();
		const int64_t extraMemory = readLevels(*reader, format,
			[&](int level, const void* pixels, int pitch, int w, int h)
			{ image->blt(0, 0, pixels, pitch, level, w, h, format, nullptr, SurfaceFormat()); });
		addMemory(statistics.allocatedImageMemory, extraMemory);
	}
	catch (...)
	{
		delete image;
		throw;
	}
	return image;
}

CubeTexture* EGL_Context::createCubeTexture(const lang::String&)
{
	lang::throwError<GraphicsException>(lang::Format("Cube textures not supported"));
}

Primitive* EGL_Context::createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
	int indices, UsageFlags usage)
{
	return new EGL_Primitive(this, type, format, vertices, indices, usage);
}

static int roundUpTo32(int n)
{
	return (n + 31) & ~31;
}

Primitive* EGL_Context::getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
	int indices)
{
	for (EGL_Primitive* primitive : m_dynamicPrimitives)
	{
		if (primitive->vertexFormat() == format && primitive->type() == type && primitive->vertices() >= vertices &&
			primitive->indices() >= indices)
			return primitive;
	}
	// Capacities rounded up so that slightly different requests share one primitive.
	EGL_Primitive* primitive = new EGL_Primitive(this, type, format, roundUpTo32(vertices), roundUpTo32(indices),
		USAGE_DYNAMIC);
	m_dynamicPrimitives.add(primitive);
	return primitive;
}

Shader* EGL_Context::createShader(const lang::String& name, int)
{
	const lang::String baseName(io::PathName(name).m_basename);
	for (EGL_Shader* shader : m_shaderTemplates)
	{
		if (shader->name() == baseName)
			return shader->clone();
	}
	lang::throwError<GraphicsException>(lang::Format("Shader template {0} not found", name));
}

Palette* EGL_Context::createPalette(int entries)
{
	return new EGL_Palette(entries);
}

void EGL_Context::addShaderTemplate(Shader* shader)
{
	// Every template is made by this back end; other shaders cannot be cloned into GL state.
	EGL_Shader* glShader = dynamic_cast<EGL_Shader*>(shader);
	if (!glShader)
		lang::throwError<GraphicsException>(lang::Format("Shader template {0} is not an OpenGL ES shader", shader->name()));
	m_shaderTemplates.add(glShader);
}

void EGL_Context::removeTexture(Texture* texture)
{
	// A render target released while still drawn into: drawing returns to the screen
	// rather than going on to size boxes by a texture that is gone.
	if (texture == m_renderTarget)
		setRenderTarget(nullptr);
	for (int i = m_textures.size() - 1; i >= 0; --i)
	{
		if (m_textures[i] == texture)
			m_textures.remove(i);
	}
}

void EGL_Context::addImage(EGL_Image* image)
{
	m_images.add(image);
}

void EGL_Context::removeImage(EGL_Image* image)
{
	for (int i = m_images.size() - 1; i >= 0; --i)
	{
		if (m_images[i] == image)
			m_images.remove(i);
	}
}

} // gr
