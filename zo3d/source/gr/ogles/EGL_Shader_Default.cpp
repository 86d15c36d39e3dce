/*
 * Turns shader parameters into fixed-function GL state. Most setters just store their value, while
 * matrices and the camera position go to the context; beginPass() then issues the state, largely
 * through EGL_State, which drops redundant changes. The order of calls is begin(), beginPass(),
 * the primitive's render(), endPass(), end(). Flags, blending and sort order sit in a Shared block
 * that clones have in common, while textures, colours, line width and name belong to each clone.
 */
#include <gr/ogles/EGL_Shader_Default.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/EGL_Texture.h>
#include <GLES/gl.h>
#include <cstring>

namespace gr
{

/** Specular light of light 0: the back end lights diffusely only. */
static const float ZERO_FLOAT4[4] = {0.f, 0.f, 0.f, 0.f};

EGL_Shader_Default::Shared::Shared(EGL_Context* context, int flags) :
	m_context(context),
	m_flags(flags),
	m_priority(0),
	m_blendSource(GL_ONE),
	m_blendDestination(GL_ZERO),
	m_sort(SORT_NONE),
	m_inUse(false)
{
}

EGL_Shader_Default::EGL_Shader_Default(EGL_Context* context, const lang::String& name, int flags) :
	m_shared(new Shared(context, flags)),
	m_baseMap(nullptr),
	m_baseMap1(nullptr),
	m_scaleBias(1.f, 0.f, 0.f, 0.f),
	m_lineWidth(1.f),
	m_name(name)
{
}

// The handle to the Shared block is copied, not the block itself, so setBlend() or setSort() on
// one clone changes them all.
EGL_Shader_Default::EGL_Shader_Default(const EGL_Shader_Default& other) :
	EGL_Shader(),
	m_shared(other.m_shared),
	m_baseMap(other.m_baseMap),
	m_baseMap1(other.m_baseMap1),
	m_lightPosition(other.m_lightPosition),
	m_lightColor(other.m_lightColor),
	m_ambient(other.m_ambient),
	m_diffuse(other.m_diffuse),
	m_specular(other.m_specular),
	m_scaleBias(other.m_scaleBias),
	m_lineWidth(other.m_lineWidth),
	m_name(other.m_name)
{
}

EGL_Shader_Default::~EGL_Shader_Default()
{
}

void EGL_Shader_Default::setBlend(int source, int destination)
{
	m_shared->m_blendSource = static_cast<unsigned int>(source);
	m_shared->m_blendDestination = static_cast<unsigned int>(destination);
}

Shader* EGL_Shader_Default::clone() const
{
	return new EGL_Shader_Default(*this);
}

void EGL_Shader_Default::setTexture(const char* name, BaseTexture* texture)
{
	if (std::strcmp(name, "BASEMAP") == 0)
		m_baseMap = texture;
	else if (std::strcmp(name, "BASEMAP1") == 0)
		m_baseMap1 = texture;
}

void EGL_Shader_Default::setMatrix(ParamType param, const math::float4x4& value)
{
	EGL_Context* context = m_shared->m_context;
	switch (param)
	{
	case PARAM_WORLDTM: context->setWorldMatrix(value); break;
	case PARAM_VIEWTM: context->setViewMatrix(value); break;
	case PARAM_PROJTM: context->setProjection(value); break;
	default: break;
	}
}

// The eight light positions share one field, as do the eight colours, so the last one set is what
// GL_LIGHT0 gets. The camera position is passed on only once a sort order is set, so setSort()
// must come before it; EGL_Primitive::render() sorts by that position.
void EGL_Shader_Default::setVector(ParamType param, const math::float4& value)
{
	if (param >= PARAM_LIGHTP0 && param <= PARAM_LIGHTP7)
		m_lightPosition = value;
	else if (param >= PARAM_LIGHTC0 && param <= PARAM_LIGHTC7)
		m_lightColor = value;
	else if (param == PARAM_CAMERAP && m_shared->m_sort != SORT_NONE)
		m_shared->m_context->m_cameraPosition = value;
}

void EGL_Shader_Default::setVector(const char* name, const math::float4& value)
{
	if (std::strcmp(name, "AMBIENTC") == 0)
		m_ambient = value;
	else if (std::strcmp(name, "DIFFUSEC") == 0)
		m_diffuse = value;
	else if (std::strcmp(name, "SPECULARC") == 0)
		m_specular = value;
	else if (std::strcmp(name, "SCALEBIAS") == 0)
		m_scaleBias = value;
}

void EGL_Shader_Default::setFloat(const char* name, float value)
{
	if (std::strcmp(name, "LINE_WIDTH") == 0)
		m_lineWidth = value;
}

int EGL_Shader_Default::begin()
{
	// 2-D drawing collected so far must reach GL before this shader changes the state.
	m_shared->m_context->getBatcher().flush();
	// Set after the flush on purpose: the flushed batch may draw with this same shader, and its
	// end() would clear the flag again.
	m_shared->m_inUse = true;
	return 1;
}

static unsigned int glTextureName(BaseTexture* texture)
{
	// A null texture, or one of another class, gives name 0, which beginPass() treats as no
	// texture.
	const EGL_Texture* glTexture = dynamic_cast<const EGL_Texture*>(texture);
	return glTexture ? glTexture->textureName() : 0;
}

/**
 * True when the unit already shows what a pass wants (name bound and texturing on, or
 * nothing bound and texturing off): then the pass need not make the unit active, and
 * repeated passes issue no active-texture calls.
 */
static bool textureUnitHolds(EGL_State& state, int unit, unsigned int name)
{
	return state.m_boundTexture[unit] == name && state.isEnabled(GL_TEXTURE_2D + unit) == (name != 0);
}

void EGL_Shader_Default::beginPass(int)
{
	EGL_State& state = EGL_State::sm_current;
	EGL_Context* context = m_shared->m_context;
	const int flags = m_shared->m_flags;

	if (flags & FLAG_COLORMATERIAL)
	{
		state.enable(GL_COLOR_MATERIAL);
		glColor4f(m_diffuse.x, m_diffuse.y, m_diffuse.z, m_diffuse.w);
	}
	else
	{
		// White is set while colour material may still be on from an earlier pass. GL then copies
		// it into the ambient and diffuse material, so a lit pass does not inherit the previous
		// shader's colour.
		glColor4f(1.f, 1.f, 1.f, 1.f);
		state.disable(GL_COLOR_MATERIAL);
	}

	// Without FLAG_TEXTURE the name is 0 whatever maps are set, and the unit is switched off
	// below.
	const unsigned int baseMap = (flags & FLAG_TEXTURE) ? glTextureName(m_baseMap) : 0;
	if (baseMap)
	{
		if (!textureUnitHolds(state, 0, baseMap))
		{
			// This also makes unit 0 active, which bindTexture() depends on.
			state.enableTexture2D(0);
			state.bindTexture(baseMap);
		}
	}
	else if (!textureUnitHolds(state, 0, 0))
	{
		state.setActiveTexture(GL_TEXTURE0);
		state.bindTexture(0);
		state.disableTexture2D(0);
	}

	const unsigned int baseMap1 = (flags & FLAG_TEXTURE) ? glTextureName(m_baseMap1) : 0;
	if (baseMap1)
	{
		// Done even when the unit already holds the map, because glTexEnvi acts on the active unit
		// and that must be 1 here. Alpha 0.5 from unit 0 and 0.5 in this map give 0.25.
		state.enableTexture2D(1);
		state.bindTexture(baseMap1);
		// Colour passes through from unit 0; alpha keeps GL's modulate, so unit 1 masks.
		glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
		glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
		glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
		glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
	}
	else if (!textureUnitHolds(state, 1, 0))
	{
		state.setActiveTexture(GL_TEXTURE1);
		state.bindTexture(0);
		state.disableTexture2D(1);
	}

	state.enable(GL_NORMALIZE);
	state.disable(GL_DITHER);

	state.setLineWidth(m_lineWidth);

	if (flags & FLAG_NOCULL)
		state.disable(GL_CULL_FACE);
	else
		state.enable(GL_CULL_FACE);

	// GL_ONE with GL_ZERO simply overwrites the target, so blending can stay off for that pair.
	if (m_shared->m_blendSource != GL_ONE || m_shared->m_blendDestination != GL_ZERO)
	{
		state.enable(GL_BLEND);
		state.setBlendFunc(m_shared->m_blendSource, m_shared->m_blendDestination);
	}
	else
	{
		state.disable(GL_BLEND);
	}

	if (flags & FLAG_NODEPTH)
	{
		state.disable(GL_DEPTH_TEST);
		// Clearing the depth buffer obeys this mask too, so it must be on again before the next
		// depth clear.
		state.setDepthMask(false);
	}
	else
	{
		state.enable(GL_DEPTH_TEST);
		// Less or equal lets a surface drawn again at the same depth pass the test.
		state.setDepthFunc(GL_LEQUAL);
		state.setDepthMask(true);
	}

	if (flags & FLAG_LIGHTING)
	{
		state.enable(GL_LIGHTING);
		state.enable(GL_LIGHT0);
		// The light position is given in world space: GL transforms it by the model-view
		// matrix current when it is set, so that must be the view alone.
		context->applyViewMatrix();
		glLightfv(GL_LIGHT0, GL_POSITION, &m_lightPosition.x);
		glLightfv(GL_LIGHT0, GL_AMBIENT, &m_ambient.x);
		glLightfv(GL_LIGHT0, GL_DIFFUSE, &m_lightColor.x);
		glLightfv(GL_LIGHT0, GL_SPECULAR, ZERO_FLOAT4);
		glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &m_specular.x);
	}
	else
	{
		state.disable(GL_LIGHTING);
	}

	// Comes after the lighting block, which leaves the view matrix alone loaded; drawing needs the
	// world transform as well.
	context->applyModelViewMatrix(m_scaleBias);
}

void EGL_Shader_Default::endPass()
{
}

void EGL_Shader_Default::end()
{
	m_shared->m_inUse = false;
}

void EGL_Shader_Default::setName(const lang::String& name)
{
	m_name = name;
}

void EGL_Shader_Default::setSort(SortType sort)
{
	m_shared->m_sort = sort;
}

int EGL_Shader_Default::priority() const
{
	return m_shared->m_priority;
}

Shader::SortType EGL_Shader_Default::sort() const
{
	return m_shared->m_sort;
}

const lang::String& EGL_Shader_Default::name() const
{
	return m_name;
}

int EGL_Shader_Default::flags() const
{
	return m_shared->m_flags;
}

} // gr
