/*
 * Keeps a record of the GL state and passes a change on only when it differs from that record,
 * which saves redundant driver calls. The record is right only while changes go through it, so
 * deleted textures and buffers have to be reported with forgetTexture() and forgetBuffer().
 * Texture bindings, texturing switches and texture matrices are kept per active unit, and
 * coordinate arrays per client unit, so the unit has to be chosen before they are used.
 */
#include <gr/ogles/EGL_State.h>
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <cstring>

// Defined before sm_current, whose construction copies it: same unit, so in this order.
const math::float4x4 EGL_State::IDENTITY(1.f);

EGL_State EGL_State::sm_current;

// The huge viewport and scissor boxes and the depth function 0 match no ordinary setting, so the
// first call of each of those setters reaches GL.
EGL_State::EGL_State() :
	m_viewport(-10000, -10000, 10000, 10000),
	m_scissor(-10000, -10000, 10000, 10000),
	m_clientActiveTexture(GL_TEXTURE0),
	m_activeTexture(GL_TEXTURE0),
	m_blendSource(GL_ONE),
	m_blendDestination(GL_ZERO),
	m_depthFunc(0),
	m_frontFace(GL_CCW),
	m_matrixModeSet(GL_MODELVIEW),
	m_matrixModeWanted(GL_MODELVIEW),
	m_vertexArray(false),
	m_normalArray(false),
	m_colorArray(false),
	m_pointSizeArray(false),
	m_arrayBuffer(0),
	m_elementArrayBuffer(0),
	m_lineWidth(1.f),
	m_depthMask(true)
{
	// GL's own matrices start as identity, so a first load of identity can rightly be skipped.
	for (math::float4x4& m : m_matrices)
		m = IDENTITY;
	for (int i = 0; i < TEXTURE_UNITS; ++i)
	{
		m_boundTexture[i] = 0;
		m_texCoordArray[i] = false;
	}
	for (float& c : m_clearColor)
		c = 0.f;
	// A capability never recorded reads as off.
	m_capabilities.setDefaultValue(false);

	// GL's own start values; multisampling is the one capability a new context has on.
	static const unsigned int initiallyOff[] = {
		GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_POINT_SIZE_ARRAY_OES,
		GL_NORMALIZE, GL_RESCALE_NORMAL,
		GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5,
		GL_FOG, GL_LIGHTING, GL_COLOR_MATERIAL, GL_LIGHT0, GL_POINT_SMOOTH, GL_POINT_SPRITE_OES,
		GL_LINE_SMOOTH, GL_CULL_FACE, GL_POLYGON_OFFSET_FILL};
	static const unsigned int initiallyOffAfterMultisample[] = {
		GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_ALPHA_TO_ONE, GL_SAMPLE_COVERAGE,
		32939, // GL_SAMPLE_COVERAGE_INVERT's value, which is not a capability in GL ES 1.1
		GL_TEXTURE_2D + 0, GL_TEXTURE_2D + 1, GL_TEXTURE_2D + 2, GL_TEXTURE_2D + 3,
		GL_TEXTURE_2D + 4, GL_TEXTURE_2D + 5, GL_TEXTURE_2D + 6, GL_TEXTURE_2D + 7,
		GL_SCISSOR_TEST, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_DEPTH_TEST, GL_BLEND, GL_DITHER,
		GL_COLOR_LOGIC_OP};
	for (unsigned int capability : initiallyOff)
		m_capabilities[capability] = false;
	m_capabilities[GL_MULTISAMPLE] = true;
	for (unsigned int capability : initiallyOffAfterMultisample)
		m_capabilities[capability] = false;
}

EGL_State::~EGL_State()
{
}

void EGL_State::enable(unsigned int capability)
{
	bool& on = m_capabilities[capability];
	if (!on)
	{
		on = true;
		glEnable(capability);
	}
}

void EGL_State::disable(unsigned int capability)
{
	bool& on = m_capabilities[capability];
	if (on)
	{
		on = false;
		glDisable(capability);
	}
}

bool EGL_State::isEnabled(unsigned int capability)
{
	return m_capabilities[capability];
}

void EGL_State::enableTexture2D(int unit)
{
	setActiveTexture(GL_TEXTURE0 + unit);
	// GL has a texturing switch in each unit but one name for it. The record therefore uses
	// GL_TEXTURE_2D + unit as its key, so unit 2 is stored under GL_TEXTURE_2D + 2, while GL gets
	// the plain name for the active unit.
	bool& on = m_capabilities[GL_TEXTURE_2D + unit];
	if (!on)
	{
		on = true;
		glEnable(GL_TEXTURE_2D);
	}
}

void EGL_State::disableTexture2D(int unit)
{
	setActiveTexture(GL_TEXTURE0 + unit);
	bool& on = m_capabilities[GL_TEXTURE_2D + unit];
	if (on)
	{
		on = false;
		glDisable(GL_TEXTURE_2D);
	}
}

// Takes GL_TEXTURE0 + n, unlike enableTexture2D(), which takes n itself.
void EGL_State::setActiveTexture(unsigned int unit)
{
	if (m_activeTexture != unit)
	{
		m_activeTexture = unit;
		glActiveTexture(unit);
	}
}

// The client unit selects texture coordinate arrays and is separate from the active unit used for
// bindings and matrices.
void EGL_State::setClientActiveTexture(unsigned int unit)
{
	if (m_clientActiveTexture != unit)
	{
		m_clientActiveTexture = unit;
		glClientActiveTexture(unit);
	}
}

void EGL_State::bindTexture(unsigned int name)
{
	// The binding belongs to the active unit, so setActiveTexture() must come first; with
	// GL_TEXTURE1 active this is entry 1. The unit has to stay below TEXTURE_UNITS.
	unsigned int& bound = m_boundTexture[m_activeTexture - GL_TEXTURE0];
	if (bound != name)
	{
		bound = name;
		glBindTexture(GL_TEXTURE_2D, name);
	}
}

void EGL_State::unbindTexture()
{
	bindTexture(0);
}

static bool* clientFlag(EGL_State& state, unsigned int array)
{
	switch (array)
	{
	case GL_VERTEX_ARRAY: return &state.m_vertexArray;
	case GL_NORMAL_ARRAY: return &state.m_normalArray;
	case GL_COLOR_ARRAY: return &state.m_colorArray;
	case GL_POINT_SIZE_ARRAY_OES: return &state.m_pointSizeArray;
	case GL_TEXTURE_COORD_ARRAY: return &state.m_texCoordArray[state.m_clientActiveTexture - GL_TEXTURE0];
	// For an array kind that is not tracked, setClientState() does nothing and clientState()
	// reports off.
	default: return nullptr;
	}
}

void EGL_State::setClientState(unsigned int array, bool enabled)
{
	bool* flag = clientFlag(*this, array);
	if (flag && *flag != enabled)
	{
		*flag = enabled;
		if (enabled)
			glEnableClientState(array);
		else
			glDisableClientState(array);
	}
}

bool EGL_State::clientState(unsigned int array) const
{
	const bool* flag = clientFlag(const_cast<EGL_State&>(*this), array);
	return flag && *flag;
}

void EGL_State::bindBuffer(unsigned int target, unsigned int name)
{
	// A target other than the element array is recorded as GL_ARRAY_BUFFER.
	unsigned int& bound = target == GL_ELEMENT_ARRAY_BUFFER ? m_elementArrayBuffer : m_arrayBuffer;
	if (bound != name)
	{
		bound = name;
		glBindBuffer(target, name);
	}
}

void EGL_State::setBlendFunc(unsigned int source, unsigned int destination)
{
	if (m_blendSource != source || m_blendDestination != destination)
	{
		m_blendSource = source;
		m_blendDestination = destination;
		glBlendFunc(source, destination);
	}
}

void EGL_State::setDepthFunc(unsigned int function)
{
	if (m_depthFunc != function)
	{
		m_depthFunc = function;
		glDepthFunc(function);
	}
}

void EGL_State::setFrontFace(unsigned int mode)
{
	if (m_frontFace != mode)
	{
		m_frontFace = mode;
		glFrontFace(mode);
	}
}

void EGL_State::setLineWidth(float width)
{
	if (m_lineWidth != width)
	{
		m_lineWidth = width;
		glLineWidth(width);
	}
}

void EGL_State::setDepthMask(bool enabled)
{
	if (m_depthMask != enabled)
	{
		m_depthMask = enabled;
		glDepthMask(enabled ? GL_TRUE : GL_FALSE);
	}
}

void EGL_State::setClearColor(float red, float green, float blue, float alpha)
{
	if (m_clearColor[0] != red || m_clearColor[1] != green || m_clearColor[2] != blue || m_clearColor[3] != alpha)
	{
		m_clearColor[0] = red;
		m_clearColor[1] = green;
		m_clearColor[2] = blue;
		m_clearColor[3] = alpha;
		glClearColor(red, green, blue, alpha);
	}
}

bool EGL_State::setViewport(int x, int y, int width, int height)
{
	// Stored as edges: position (10, 20) with size 100 by 50 becomes 10, 20, 110, 70. Repeating
	// the same box returns false and leaves GL alone.
	const gr::Rect box(x, y, x + width, y + height);
	if (box == m_viewport)
		return false;
	m_viewport = box;
	glViewport(x, y, width, height);
	return true;
}

bool EGL_State::setScissor(int x, int y, int width, int height)
{
	const gr::Rect box(x, y, x + width, y + height);
	if (box == m_scissor)
		return false;
	m_scissor = box;
	glScissor(x, y, width, height);
	return true;
}

int EGL_State::matrixSlot(unsigned int mode) const
{
	if (mode == GL_MODELVIEW)
		return 0;
	if (mode == GL_PROJECTION)
		return 1;
	// Modes other than the two above count as GL_TEXTURE, with one matrix per unit: GL_TEXTURE1
	// active gives slot 3.
	return 2 + int(m_activeTexture - GL_TEXTURE0);
}

void EGL_State::applyMatrixMode()
{
	if (m_matrixModeSet != m_matrixModeWanted)
	{
		m_matrixModeSet = m_matrixModeWanted;
		glMatrixMode(m_matrixModeSet);
	}
}

void EGL_State::loadMatrix(unsigned int mode, const math::float4x4& m)
{
	// Only noted here; glMatrixMode waits until a matrix is really loaded, so a skipped load makes
	// no GL call.
	m_matrixModeWanted = mode;
	math::float4x4& slot = m_matrices[matrixSlot(mode)];
	// Byte-wise on purpose: -0 and 0 differ, and a NaN never blocks a reload.
	if (std::memcmp(slot.data(), m.data(), sizeof(float) * 16) == 0)
		return;
	slot = m;
	applyMatrixMode();
	// float4x4 stores row after row with the translation in the last column, whereas glLoadMatrixf
	// expects column after column.
	const math::float4x4 columns = m.transpose();
	glLoadMatrixf(columns.data());
}

const math::float4x4& EGL_State::matrix(unsigned int mode) const
{
	return m_matrices[matrixSlot(mode)];
}

void EGL_State::forgetTexture(unsigned int name)
{
	if (name == 0)
		return;
	// GL resets the binding of a deleted texture to 0 and may reuse its name; a stale entry would
	// make binding the new texture look redundant. Several units can hold the same name, so the
	// search covers them all.
	for (unsigned int& bound : m_boundTexture)
		if (bound == name)
			bound = 0;
}

void EGL_State::forgetBuffer(unsigned int name)
{
	if (name == 0)
		return;
	// One name can be bound to both targets, so both are checked.
	if (m_arrayBuffer == name)
		m_arrayBuffer = 0;
	if (m_elementArrayBuffer == name)
		m_elementArrayBuffer = 0;
}
