#ifndef GR_CONTEXT_H
#define GR_CONTEXT_H

#include <gr/Primitive.h>
#include <gr/Rect.h>
#include <gr/SurfaceFormat.h>
#include <gr/VertexFormat.h>
#include <lang/Object.h>
#include <lang/Ptr.h>

namespace lang
{
class String;
}

namespace math
{
struct float2;
struct float4;
class float3x4;
class float4x4;
}

namespace gr
{

class CubeTexture;
class Image;
class Palette;
class RenderState2D;
class Shader;
class Texture;

/**
 * The rendering interface everything draws through: creation of textures,
 * images, palettes, shaders and primitives, the 2-D drawing operations, the
 * transforms, viewport and clip rectangle, frames, screen size and orientation.
 * 2-D operations take pixels of the rotated screen (origin top left) and colours
 * as 0xAARRGGBB.
 */
class Context : public lang::Object
{
public:
	/** Screen orientation in quarter turns from the device's own portrait frame. */
	enum OrientationType : int
	{
		ORIENTATION_0 = 0,
		ORIENTATION_90 = 1,
		ORIENTATION_180 = 2,
		ORIENTATION_270 = 3,
	};

	/**
	 * What platform() reports; the OpenGL ES 1.1 back end is PLATFORM_OGLES. The other
	 * kinds name back ends this program does not contain; scene drawing still picks its
	 * vertex layout by them (0 pre-transformed screen vertices, 4 16-bit view-space
	 * vertices, 5 a programmable pipeline), so 0 is also the Direct3D-style kind.
	 */
	enum PlatformType : int
	{
		PLATFORM_UNKNOWN = 0,
		PLATFORM_DX = 0,
		PLATFORM_OGLES = 1,
		PLATFORM_N3D = 4,
		PLATFORM_GLES2 = 5,
	};

	/**
	 * Passed to createPrimitive: USAGE_DYNAMIC keeps the data in client memory;
	 * USAGE_WRITEONLY announces data that is written each frame and never read back.
	 */
	enum UsageFlags : int
	{
		USAGE_STATIC = 0,
		USAGE_WRITEONLY = 2,
		USAGE_DYNAMIC = 4,
	};

	/** Frame counters; reset() once a frame. */
	struct Statistics
	{
		int renderedFrames = 0;
		int renderedLines = 0;
		int renderedPoints = 0;
		int renderedTriangles = 0;
		int renderedPrimitives = 0;
		int renderedImages = 0;
		int renderedImageFlushes = 0;
		int allocatedTextureMemory = 0;
		int allocatedTextures = 0;
		int allocatedImageMemory = 0;
		int allocatedImages = 0;

		/** Sets all eleven counters to 0. */
		void reset();
	};

	/** Scope object that brackets one frame with beginScene and endScene. */
	class RenderScene
	{
	public:
		explicit RenderScene(Context* context);
		~RenderScene();

		RenderScene(const RenderScene&) = delete;
		RenderScene& operator=(const RenderScene&) = delete;

	private:
		lang::Ptr<Context> m_context;
	};

	Statistics statistics;

	Context();
	~Context() override;

	/** A clone of the built-in shader template named by the base name of `name`. */
	virtual Shader* createShader(const lang::String& name, int flags) = 0;
	virtual Palette* createPalette(int entries) = 0;
	virtual Texture* createTexture(const lang::String& fileName) = 0;
	virtual Texture* createTexture(int width, int height, int mipLevels, const SurfaceFormat& format,
		Palette* palette, int flags) = 0;
	virtual CubeTexture* createCubeTexture(const lang::String& fileName) = 0;
	virtual Image* createImage(const lang::String& fileName) = 0;
	virtual Image* createImage(int width, int height, int mipLevels, const SurfaceFormat& format,
		Palette* palette) = 0;
	virtual Primitive* createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
		int indices, UsageFlags usage) = 0;

	/** A pooled dynamic primitive with room for at least that many vertices and indices. */
	virtual Primitive* getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
		int indices) = 0;

	virtual void begin2D() = 0;
	virtual void end2D() = 0;
	virtual void drawLine2D(unsigned colour, int x0, int y0, int x1, int y1, int width) = 0;
	virtual void drawLine2D(unsigned colour, int* points, int count, int width) = 0;
	virtual void drawCircle2D(unsigned colour, int x, int y, int radius, int width) = 0;
	virtual void fillTriangle2D(unsigned colour, int x0, int y0, int x1, int y1, int x2, int y2) = 0;
	virtual void fillRect2D(unsigned colour, int x, int y, int width, int height) = 0;
	virtual void fillCircle2D(unsigned colour, int x, int y, int radius) = 0;
	virtual void texturizeTriangle2D(Image* image, const math::float4& uv, int x0, int y0, int x1, int y1, int x2,
		int y2) = 0;
	virtual void texturizeRect2D(Image* image, const math::float4& uv, int x, int y, int width, int height) = 0;
	virtual void texturizeCircle2D(Image* image, const math::float4& uv, int x, int y, int radius) = 0;

	/** The 2-D drawing state, edited in place by callers. */
	virtual RenderState2D& getRenderState2D() = 0;

	virtual Rect viewport() const = 0;
	virtual SurfaceFormat surfaceFormat() const = 0;

	/** Screen size in pixels as rotated by the orientation. */
	virtual int width() const = 0;
	virtual int height() const = 0;

	virtual int nativeWidth() const = 0;
	virtual int nativeHeight() const = 0;
	virtual float time() const = 0;
	virtual const math::float3x4& customModelTransform() const = 0;
	virtual bool customModelTransformEnabled() const = 0;
	virtual const math::float4x4& projectionTransform() const = 0;
	virtual const math::float2& getFovScaleBias() const = 0;
	virtual PlatformType platform() const = 0;
	virtual OrientationType orientation() const = 0;
	virtual bool ready() const = 0;
	virtual const lang::String& shaderPath() const = 0;

	virtual void setRenderState2D(const RenderState2D& state) = 0;
	virtual void setViewport(const Rect& rect) = 0;
	virtual void setClipRect(const Rect& rect) = 0;

	/** Draws into the texture, or into the screen when null. */
	virtual void setRenderTarget(Texture* target) = 0;
	virtual void setWireframeEnabled(bool enabled) = 0;
	virtual void setOrientation(OrientationType orientation) = 0;
	virtual void setFovScaleBias(const math::float2& scaleBias) = 0;
	virtual void setCustomModelTransform(const math::float3x4& transform) = 0;
	virtual void setCustomModelTransformEnabled(bool enabled) = 0;
	virtual void setPerspectiveProjection(float fov, float nearDistance, float farDistance, float aspect) = 0;

	/** Identity projection: 2-D coordinates are given in clip space. */
	virtual void setOrthographicProjection() = 0;
	virtual void setProjection(const math::float4x4& projection) = 0;
	virtual void setTime(float time) = 0;
	virtual void setShaderPath(const lang::String& path) = 0;

	/** Takes a new device (portrait) size. */
	virtual void reset(int width, int height) = 0;
	virtual void setNativeSize(int width, int height) = 0;
	virtual void beginScene() = 0;
	virtual void endScene() = 0;
	virtual void reloadShaders() = 0;

	/** Flushes pending 2-D drawing and shows the frame. */
	virtual void present() = 0;
	virtual void clear(unsigned colour, bool clearColour, bool clearDepth, bool clearStencil) = 0;
	virtual void capture(const lang::String& fileName) = 0;
	virtual void flipWindingOrder() = 0;

	/** The base does nothing. */
	virtual void hibernateContext();

	/** The base does nothing. */
	virtual void resumeContext();

	/** Maps a point in device (portrait) pixels into the rotated screen, in place. */
	void transformPointToScreen(int& x, int& y) const;

	bool isTextureShadowingEnabled() const { return m_textureShadowing; }

private:
	bool m_textureShadowing;

	Context(const Context&) = delete;
	Context& operator=(const Context&) = delete;
};

} // gr

#endif
