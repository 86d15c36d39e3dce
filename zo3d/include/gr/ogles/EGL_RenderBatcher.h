#ifndef GR_OGLES_EGL_RENDERBATCHER_H
#define GR_OGLES_EGL_RENDERBATCHER_H

#include <gr/RenderState2D.h>
#include <lang/Array.h>
#include <lang/Ptr.h>
#include <math/float2.h>
#include <math/float3.h>
#include <math/float4.h>

namespace gr
{

class Context;
class Image;
class Shader;

/**
 * Collects consecutive 2-D quads and lines that share kind, image, shader, clip rectangle
 * and render state, and draws them with one dynamic primitive and one shader pass when
 * something changes or the frame ends. Lives inside the GL context.
 */
class EGL_RenderBatcher
{
public:
	enum Type
	{
		TYPE_LINES = 0,
		TYPE_QUADS = 1,
		TYPE_IMAGE_QUADS = 2,
	};

	explicit EGL_RenderBatcher(Context* context);
	~EGL_RenderBatcher();

	/** Lines pass 2 points, quads 4 corners (top left, top right, bottom left, bottom right); uv and colours may be null. */
	void render(Type type, Shader* shader, const math::float3* positions, const math::float2* uv,
		const math::float4* colours, Image* image, int lineWidth);

	/** Appends without testing for a flush. */
	void add(Type type, Shader* shader, const math::float3* positions, const math::float2* uv,
		const math::float4* colours, Image* image, int lineWidth);

	/** Draws and empties the batch. */
	void flush();

	/** Empties the batch without drawing, keeping the arrays' capacity. */
	void reset();

	/** The batch image, null when none. */
	Image* getImage() const { return m_image; }

private:
	RenderState2D m_state;
	Type m_type;
	Context* m_context;
	lang::Ptr<Image> m_image;
	lang::Ptr<Shader> m_shader;
	int m_lineWidth;
	lang::Array<math::float3> m_positions;
	lang::Array<math::float2> m_uv;
	lang::Array<math::float4> m_colours;
	bool m_enabled;

	EGL_RenderBatcher(const EGL_RenderBatcher&) = delete;
	EGL_RenderBatcher& operator=(const EGL_RenderBatcher&) = delete;
};

} // gr

#endif
