#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_CompatibleFormat.h>
#include <gr/ogles/EGL_Image.h>
#include <gr/ogles/EGL_Palette.h>
#include <gr/ogles/EGL_Primitive.h>
#include <gr/ogles/EGL_Shader.h>
#include <gr/ogles/EGL_Texture.h>
#include <gr/GraphicsException.h>
#include <io/PathName.h>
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

Texture* EGL_Context::createTexture(const lang::String& fileName)
{
	// The image readers are not part of the build yet.
	lang::throwError<GraphicsException>(lang::Format("Cannot read texture file {0}: no image reader for this file kind", fileName));
}

Image* EGL_Context::createImage(const lang::String& fileName)
{
	lang::throwError<GraphicsException>(lang::Format("Cannot read image file {0}: no image reader for this file kind", fileName));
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
