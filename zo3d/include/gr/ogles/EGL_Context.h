#ifndef GR_OGLES_EGL_CONTEXT_H
#define GR_OGLES_EGL_CONTEXT_H

#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <gr/impl/SortBuffer.h>
#include <gr/ogles/EGL_RenderBatcher.h>
#include <lang/Array.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/float2.h>
#include <math/float3x4.h>
#include <math/float4.h>
#include <math/float4x4.h>

namespace gr
{

class EGL_Image;
class EGL_Primitive;
class EGL_Shader;

/** Turns of clip-space x and y applied after the projection in orientations 1, 2 and 3. */
extern const math::float4x4 rot90;
extern const math::float4x4 rot180;
extern const math::float4x4 rot270;

/**
 * The OpenGL ES 1.1 rendering context. The name's EGL_ prefix is historical: no EGL call
 * is made here; the platform layer owns the GL context and its framebuffer and calls
 * present through the callback. One instance per process; main thread only.
 */
class EGL_Context : public Context
{
public:
	typedef void (*PresentFunc)();

	/** width and height: the drawing surface in the device's unrotated (portrait) frame. */
	EGL_Context(int width, int height, OrientationType orientation, PresentFunc present);
	~EGL_Context() override;

	Shader* createShader(const lang::String& name, int flags) override;
	Palette* createPalette(int entries) override;
	Texture* createTexture(const lang::String& fileName) override;
	Texture* createTexture(int width, int height, int mipLevels, const SurfaceFormat& format,
		Palette* palette, int flags) override;
	CubeTexture* createCubeTexture(const lang::String& fileName) override;
	Image* createImage(const lang::String& fileName) override;
	Image* createImage(int width, int height, int mipLevels, const SurfaceFormat& format,
		Palette* palette) override;
	Primitive* createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
		int indices, UsageFlags usage) override;
	Primitive* getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
		int indices) override;

	void begin2D() override;
	void end2D() override;
	void drawLine2D(unsigned colour, int x0, int y0, int x1, int y1, int width) override;
	void drawLine2D(unsigned colour, int* points, int count, int width) override;
	void drawCircle2D(unsigned colour, int x, int y, int radius, int width) override;
	void fillTriangle2D(unsigned colour, int x0, int y0, int x1, int y1, int x2, int y2) override;
	void fillRect2D(unsigned colour, int x, int y, int width, int height) override;
	void fillCircle2D(unsigned colour, int x, int y, int radius) override;
	void texturizeTriangle2D(Image* image, const math::float4& uv, int x0, int y0, int x1, int y1, int x2,
		int y2) override;
	void texturizeRect2D(Image* image, const math::float4& uv, int x, int y, int width, int height) override;
	void texturizeCircle2D(Image* image, const math::float4& uv, int x, int y, int radius) override;
	RenderState2D& getRenderState2D() override;

	Rect viewport() const override;
	SurfaceFormat surfaceFormat() const override;
	int width() const override;
	int height() const override;
	int nativeWidth() const override;
	int nativeHeight() const override;
	float time() const override;
	const math::float3x4& customModelTransform() const override;
	bool customModelTransformEnabled() const override;
	const math::float4x4& projectionTransform() const override;
	const math::float2& getFovScaleBias() const override;
	PlatformType platform() const override;
	OrientationType orientation() const override;
	bool ready() const override;
	const lang::String& shaderPath() const override;

	void setRenderState2D(const RenderState2D& state) override;
	void setViewport(const Rect& rect) override;
	void setClipRect(const Rect& rect) override;
	void setRenderTarget(Texture* target) override;
	void setWireframeEnabled(bool enabled) override;
	void setOrientation(OrientationType orientation) override;
	void setFovScaleBias(const math::float2& scaleBias) override;
	void setCustomModelTransform(const math::float3x4& transform) override;
	void setCustomModelTransformEnabled(bool enabled) override;
	void setPerspectiveProjection(float fov, float nearDistance, float farDistance, float aspect) override;
	void setOrthographicProjection() override;
	void setProjection(const math::float4x4& projection) override;
	void setTime(float time) override;
	void setShaderPath(const lang::String& path) override;
	void reset(int width, int height) override;
	void setNativeSize(int width, int height) override;
	void beginScene() override;
	void endScene() override;
	void reloadShaders() override;
	void present() override;
	void clear(unsigned colour, bool clearColour, bool clearDepth, bool clearStencil) override;
	void capture(const lang::String& fileName) override;
	void flipWindingOrder() override;
	void hibernateContext() override;
	void resumeContext() override;

	EGL_RenderBatcher& getBatcher() { return m_batcher; }

	/** Stored only; the model-view product is made when a shader pass loads it. */
	void setWorldMatrix(const math::float4x4& world);
	void setViewMatrix(const math::float4x4& view);
	const math::float4x4& worldMatrix() const { return m_worldMatrix; }
	const math::float4x4& viewMatrix() const { return m_viewMatrix; }

	/** Loads the view matrix as GL's model-view matrix. */
	void applyViewMatrix();

	/**
	 * Loads view × world × S, S scaling positions by scaleBias.x and then moving them by
	 * (scaleBias.y, scaleBias.z, scaleBias.w).
	 */
	void applyModelViewMatrix(const math::float4& scaleBias);

	/** A packed 0xAARRGGBB colour as red, green, blue, alpha in 0 to 1. */
	static void getColorF(unsigned int colour, float* rgba);

	/** Registers a shader template; createShader clones the first one of a name. */
	void addShaderTemplate(Shader* shader);
	const lang::Array<lang::Ptr<EGL_Shader>>& shaderTemplates() const { return m_shaderTemplates; }

	/** Called by a texture that goes away. */
	void removeTexture(Texture* texture);
	const lang::Array<Texture*>& textures() const { return m_textures; }

	/** Images register while they live, so that the context can cut them loose when it goes first. */
	void addImage(EGL_Image* image);
	void removeImage(EGL_Image* image);

	int dynamicPrimitiveCount() const { return m_dynamicPrimitives.size(); }
	Texture* renderTarget() const { return m_renderTarget; }

	// Read and written directly by the GL primitives, shaders and images.
	lang::Array<math::float4x4> m_boneMatrices;
	math::float4 m_cameraPosition;
	SortBuffer m_sortBuffer;
	lang::Ptr<Shader> m_spriteShader;
	lang::Ptr<Shader> m_spriteAlphaShader;

private:
	lang::Array<lang::Ptr<EGL_Shader>> m_shaderTemplates;
	lang::Array<lang::Ptr<EGL_Primitive>> m_dynamicPrimitives;
	EGL_RenderBatcher m_batcher;
	RenderState2D m_renderState2D;
	math::float4x4 m_worldMatrix;
	math::float4x4 m_viewMatrix;
	math::float4x4 m_projection;
	math::float4x4 m_modelView;
	math::float3x4 m_customModelTransform;
	Rect m_viewport;
	int m_width;
	int m_height;
	int m_nativeWidth;
	int m_nativeHeight;
	unsigned int m_frontFace;
	bool m_customModelTransformEnabled;
	bool m_modelViewDirty;
	OrientationType m_orientation;
	Texture* m_renderTarget;
	float m_time;
	math::float2 m_fovScaleBias;
	lang::String m_shaderPath;
	lang::Ptr<Shader> m_plainShader;
	lang::Ptr<Shader> m_alphaPlainShader;
	lang::Array<Texture*> m_textures;
	lang::Array<EGL_Image*> m_images;
	PresentFunc m_present;

	/** The plain 2-D shader of a colour: blending when the colour or the state is translucent. */
	Shader* plainShader(float alpha);

	/** A rectangle of rotated screen pixels as GL's bottom-up box on the device (or target). */
	void getDeviceBox(const Rect& rect, int* x, int* y, int* w, int* h) const;

	EGL_Context(const EGL_Context&) = delete;
	EGL_Context& operator=(const EGL_Context&) = delete;
};

} // gr

#endif
