/*
 * Holds the screen geometry, matrices and frame state of the OpenGL ES back end and passes them on
 * mainly through the shared EGL_State::sm_current. Callers use upright coordinates with y down;
 * getDeviceBox turns their rectangles into device boxes for viewport and scissor, and
 * setProjection adds the matching turn to the projection, except while a texture is the render
 * target. World and view setters only record a change, which applyModelViewMatrix combines and
 * loads. Shapes wait in m_batcher, so a change of viewport, target or winding flushes it first.
 */
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_Image.h>
#include <gr/ogles/EGL_Primitive.h>
#include <gr/ogles/EGL_Shader.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/EGL_Texture.h>
#include <gr/ogles/linux/OESFramebuffer.h>
#include <gr/GraphicsException.h>
#include <lang/Debug.h>
#include <lang/Format.h>
#include <math/float3x3.h>
#include <GLES/gl.h>
#include <cmath>

namespace gr
{

static math::float4x4 rotationAboutZ(float angle)
{
	return math::float4x4(math::float3x3(math::float3(0.f, 0.f, 1.f), angle), math::float3(0.f, 0.f, 0.f));
}

// Turn clip-space x and y after the projection, one per orientation.
const math::float4x4 rot90 = rotationAboutZ(-static_cast<float>(M_PI) / 2.f);
const math::float4x4 rot180 = rotationAboutZ(static_cast<float>(M_PI));
const math::float4x4 rot270 = rotationAboutZ(static_cast<float>(M_PI) / 2.f);

// Device boxes keep their edges within this many pixels of the origin: beyond any
// surface and the default clip (32000), so the part on the surface is kept, and
// within what GL implementations take as scissor coordinates (Mesa draws through an
// empty box at 2^20 pixels as if it were not there).
static const long long DEVICE_EDGE_LIMIT = 1 << 15;

// Each edge is limited on its own and the size is taken afterwards: a box from -100000 to 50
// becomes x = -32768 with width 32818 and still ends at 50. One from 40000 to 50000 collapses to
// width 0.
static int deviceEdge(long long v)
{
	return static_cast<int>(v < -DEVICE_EDGE_LIMIT ? -DEVICE_EDGE_LIMIT : v > DEVICE_EDGE_LIMIT ? DEVICE_EDGE_LIMIT : v);
}

EGL_Context::EGL_Context(int width, int height, OrientationType orientation, PresentFunc present) :
	m_batcher(this),
	m_worldMatrix(1.f),
	m_viewMatrix(1.f),
	m_projection(1.f),
	m_modelView(1.f),
	m_customModelTransform(1.f),
	m_viewport(Rect::unclipped()),
	m_width(0),
	m_height(0),
	m_nativeWidth(width),
	m_nativeHeight(height),
	m_frontFace(GL_CW),
	m_customModelTransformEnabled(false),
	m_modelViewDirty(false),
	m_orientation(ORIENTATION_0),
	m_renderTarget(nullptr),
	m_time(0.f),
	m_fovScaleBias(1.f, 0.f),
	m_present(present)
{
	EGL_State& state = EGL_State::sm_current;
	// Must agree with the initial m_frontFace, from which flipWindingOrder toggles.
	state.setFrontFace(GL_CW);
	state.enable(GL_DEPTH_TEST);
	// The size members start at 0, so a real size differs and sets the viewport here. An
	// orientation other than ORIENTATION_0 sets it again below, now from the turned width and
	// height.
	if (width != m_width || height != m_height)
	{
		m_width = width;
		m_height = height;
		setViewport(Rect(0, 0, this->width(), this->height()));
	}
	if (orientation != m_orientation)
	{
		m_orientation = orientation;
		setViewport(Rect(0, 0, this->width(), this->height()));
	}
}

EGL_Context::~EGL_Context()
{
	m_batcher.reset();
	m_plainShader = nullptr;
	m_alphaPlainShader = nullptr;
	m_spriteShader = nullptr;
	m_spriteAlphaShader = nullptr;
	m_dynamicPrimitives.clear();
	m_shaderTemplates.clear();
	// A context made later must not trust enable states recorded for this one.
	EGL_State::sm_current.m_capabilities.clear();
	// Images and textures outliving the context must not touch it again.
	for (EGL_Image* image : m_images)
		image->forgetContext();
	m_images.clear();
	for (Texture* texture : m_textures)
		static_cast<EGL_Texture*>(texture)->forgetContext();
	m_textures.clear();
}

// m_width and m_height stay in device terms and the sides are swapped only on reading: a 320x480
// device at ORIENTATION_90 reports 480x320.
int EGL_Context::width() const
{
	return (m_orientation == ORIENTATION_90 || m_orientation == ORIENTATION_270) ? m_height : m_width;
}

int EGL_Context::height() const
{
	return (m_orientation == ORIENTATION_90 || m_orientation == ORIENTATION_270) ? m_width : m_height;
}

void EGL_Context::reset(int width, int height)
{
	if (width == m_width && height == m_height)
		return;
	m_width = width;
	m_height = height;
	setViewport(Rect(0, 0, this->width(), this->height()));
}

void EGL_Context::setOrientation(OrientationType orientation)
{
	if (orientation == m_orientation)
		return;
	m_orientation = orientation;
	setViewport(Rect(0, 0, width(), height()));
}

// The input has y down from the top left, a GL box y up from the bottom left. A render target
// needs only the flip by its own height; the screen is turned first. An inverted rectangle gives a
// negative size, which setViewport and setClipRect raise to zero.
void EGL_Context::getDeviceBox(const Rect& r, int* x, int* y, int* w, int* h) const
{
	// In 64 bits: a rectangle from a script may span the whole int range.
	const long long left = r.left();
	const long long top = r.top();
	const long long right = r.right();
	const long long bottom = r.bottom();
	// The device box's edges, with y up.
	long long x0, y0, x1, y1;
	if (m_renderTarget)
	{
		const long long targetHeight = m_renderTarget->height();
		x0 = left;
		x1 = right;
		y0 = targetHeight - bottom;
		y1 = targetHeight - top;
	}
	else
	{
		const long long W = width();
		const long long H = height();
		// The turned edges in device pixels, y still down. On a 320x480 device at ORIENTATION_90,
		// H is 320: left 10, top 20, right 110, bottom 70 give dl 250, dt 10, dr 300, db 110.
		// After the flip the box is x 250, y 370, 50 wide and 100 high.
		long long dl, dt, dr, db;
		switch (m_orientation)
		{
		case ORIENTATION_90: dl = H - bottom; dt = left; dr = H - top; db = right; break;
		case ORIENTATION_180: dl = W - right; dt = H - bottom; dr = W - left; db = H - top; break;
		case ORIENTATION_270: dl = top; dt = W - right; dr = bottom; db = W - left; break;
		default: dl = left; dt = top; dr = right; db = bottom; break;
		}
		x0 = dl;
		x1 = dr;
		// The edges are already turned, so the flip takes the device's m_height and not height().
		y0 = m_height - db;
		y1 = m_height - dt;
	}
	*x = deviceEdge(x0);
	*y = deviceEdge(y0);
	*w = deviceEdge(x1) - *x;
	*h = deviceEdge(y1) - *y;
}

void EGL_Context::setViewport(const Rect& rect)
{
	m_batcher.flush();
	m_viewport = rect;
	int x, y, w, h;
	getDeviceBox(rect, &x, &y, &w, &h);
	// GL refuses a negative viewport size with an error and keeps the old one.
	EGL_State::sm_current.setViewport(x, y, w > 0 ? w : 0, h > 0 ? h : 0);
}

// Does not flush the batch by itself; clear flushes before calling it. An inverted rectangle
// becomes an empty box, through which nothing is drawn.
void EGL_Context::setClipRect(const Rect& rect)
{
	EGL_State& state = EGL_State::sm_current;
	state.enable(GL_SCISSOR_TEST);
	int x, y, w, h;
	getDeviceBox(rect, &x, &y, &w, &h);
	state.setScissor(x, y, w > 0 ? w : 0, h > 0 ? h : 0);
}

// m_projection includes the turn, and projectionTransform returns it in that form. The turn is
// chosen from the target and orientation at the time of the call, so after either changes the
// projection has to be set again.
void EGL_Context::setProjection(const math::float4x4& projection)
{
	if (m_renderTarget)
	{
		m_projection = projection;
	}
	else
	{
		switch (m_orientation)
		{
		case ORIENTATION_90: m_projection = rot90 * projection; break;
		case ORIENTATION_180: m_projection = rot180 * projection; break;
		case ORIENTATION_270: m_projection = rot270 * projection; break;
		default: m_projection = projection; break;
		}
	}
	EGL_State::sm_current.loadMatrix(GL_PROJECTION, m_projection);
}

void EGL_Context::setOrthographicProjection()
{
	setProjection(math::float4x4(1.f));
}

void EGL_Context::setPerspectiveProjection(float fov, float nearDistance, float farDistance, float aspect)
{
	math::float4x4 projection;
	projection.setPerspectiveProjection(fov, nearDistance, farDistance, aspect);
	setProjection(projection);
}

void EGL_Context::setWorldMatrix(const math::float4x4& world)
{
	m_worldMatrix = world;
	m_modelViewDirty = true;
}

void EGL_Context::setViewMatrix(const math::float4x4& view)
{
	m_viewMatrix = view;
	m_modelViewDirty = true;
}

void EGL_Context::applyViewMatrix()
{
	EGL_State::sm_current.loadMatrix(GL_MODELVIEW, m_viewMatrix);
}

// Loads view * world * (shift by yzw) * (scale by x), so a vertex is scaled and then shifted
// before the world matrix. With x = 2 and yzw = (1, 0, 0), a vertex at (3, 0, 0) enters the world
// matrix as (7, 0, 0).
void EGL_Context::applyModelViewMatrix(const math::float4& scaleBias)
{
	if (m_modelViewDirty)
	{
		m_modelView = m_viewMatrix * m_worldMatrix;
		m_modelViewDirty = false;
	}
	math::float4x4 m = m_modelView;
	if (scaleBias.x != 1.f)
	{
		for (int c = 0; c < 3; ++c)
			m.setColumn(c, m_modelView.getColumn(c) * scaleBias.x);
	}
	// The bias is a point, hence w = 1. It goes through m_modelView and not m, whose columns may
	// already be scaled and would scale the bias as well.
	m.setColumn(3, m_modelView * math::float4(scaleBias.y, scaleBias.z, scaleBias.w, 1.f));
	EGL_State::sm_current.loadMatrix(GL_MODELVIEW, m);
}

// Converts a single pixel, so rgba needs room for four floats. 0xFF804000 gives about 0.502,
// 0.251, 0 and 1 for red, green, blue and alpha.
void EGL_Context::getColorF(unsigned int colour, float* rgba)
{
	const uint32_t packed = colour;
	SurfaceFormat(SurfaceFormat::A32B32G32R32F).copyPixels(rgba, SurfaceFormat(), nullptr,
		SurfaceFormat(SurfaceFormat::A8R8G8B8), &packed, SurfaceFormat(), nullptr, 1);
}

void EGL_Context::clear(unsigned colour, bool clearColour, bool clearDepth, bool clearStencil)
{
	m_batcher.flush();
	// glClear is bounded by the scissor box, so this limits the clear to the 2-D clip.
	setClipRect(m_renderState2D.clip);
	EGL_State& state = EGL_State::sm_current;
	GLbitfield mask = 0;
	if (clearColour)
	{
		float rgba[4];
		getColorF(colour, rgba);
		state.setClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
		mask |= GL_COLOR_BUFFER_BIT;
	}
	if (clearDepth)
	{
		// glClear leaves the depth buffer alone while depth writes are off.
		state.setDepthMask(true);
		mask |= GL_DEPTH_BUFFER_BIT;
	}
	if (clearStencil)
		mask |= GL_STENCIL_BUFFER_BIT;
	if (mask)
		glClear(mask);
	// Depth writes stay off after a clear; shaders that test depth turn them on again.
	if (clearDepth)
		state.setDepthMask(false);
}

void EGL_Context::present()
{
	m_batcher.flush();
	if (m_present)
		m_present();
}

void EGL_Context::setRenderTarget(Texture* target)
{
	m_batcher.flush();
	GLuint framebuffer = EAGLBackbufferFrameBuffer;
	if (target)
	{
		// Checked before any member changes, so a throw leaves the old target in force.
		const EGL_Texture* glTarget = dynamic_cast<const EGL_Texture*>(target);
		if (!glTarget || !glTarget->framebufferName())
			lang::throwError<GraphicsException>(lang::Format("Texture \"{0}\" was not created as a render target",
				target->getName()));
		framebuffer = glTarget->framebufferName();
	}
	// Must come before setViewport, which through getDeviceBox flips by the height of the current
	// target.
	m_renderTarget = target;
	oes::glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
	if (target)
		setViewport(Rect(0, 0, target->width(), target->height()));
	else
		setViewport(Rect(0, 0, width(), height()));
}

void EGL_Context::flipWindingOrder()
{
	m_batcher.flush();
	m_frontFace = m_frontFace == GL_CCW ? GL_CW : GL_CCW;
	EGL_State::sm_current.setFrontFace(m_frontFace);
}

void EGL_Context::hibernateContext()
{
	lang::Debug::printf("Before release:\n");
	lang::Debug::printf("After release:\n");
}

void EGL_Context::resumeContext()
{
	lang::Debug::printf("resumeContext\n");
}

Rect EGL_Context::viewport() const
{
	return m_viewport;
}

SurfaceFormat EGL_Context::surfaceFormat() const
{
	return SurfaceFormat(SurfaceFormat::R5G6B5);
}

// The native size is separate from m_width: reset and setOrientation leave it alone, and it is not
// swapped with the orientation.
int EGL_Context::nativeWidth() const
{
	return m_nativeWidth;
}

int EGL_Context::nativeHeight() const
{
	return m_nativeHeight;
}

float EGL_Context::time() const
{
	return m_time;
}

const math::float3x4& EGL_Context::customModelTransform() const
{
	return m_customModelTransform;
}

bool EGL_Context::customModelTransformEnabled() const
{
	return m_customModelTransformEnabled;
}

const math::float4x4& EGL_Context::projectionTransform() const
{
	return m_projection;
}

const math::float2& EGL_Context::getFovScaleBias() const
{
	return m_fovScaleBias;
}

Context::PlatformType EGL_Context::platform() const
{
	return PLATFORM_OGLES;
}

Context::OrientationType EGL_Context::orientation() const
{
	return m_orientation;
}

bool EGL_Context::ready() const
{
	return true;
}

const lang::String& EGL_Context::shaderPath() const
{
	return m_shaderPath;
}

void EGL_Context::setWireframeEnabled(bool)
{
}

void EGL_Context::setFovScaleBias(const math::float2& scaleBias)
{
	m_fovScaleBias = scaleBias;
}

void EGL_Context::setCustomModelTransform(const math::float3x4& transform)
{
	m_customModelTransform = transform;
}

void EGL_Context::setCustomModelTransformEnabled(bool enabled)
{
	m_customModelTransformEnabled = enabled;
}

void EGL_Context::setTime(float time)
{
	m_time = time;
}

void EGL_Context::setShaderPath(const lang::String& path)
{
	m_shaderPath = path;
}

void EGL_Context::setNativeSize(int width, int height)
{
	m_nativeWidth = width;
	m_nativeHeight = height;
}

void EGL_Context::beginScene()
{
}

void EGL_Context::endScene()
{
}

void EGL_Context::reloadShaders()
{
}

void EGL_Context::capture(const lang::String&)
{
}

} // gr
