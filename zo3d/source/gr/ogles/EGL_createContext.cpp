/*
 * Builds a ready-to-use GL ES context: EGL_createContext makes the EGL_Context, and createShaders
 * registers a table of named default shaders with it as templates. A failure on the way deletes
 * the context, so the caller gets a fully equipped one or an exception.
 */
#include <gr/ogles/EGL_createContext.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_Shader_Default.h>
#include <lang/Ptr.h>
#include <GLES/gl.h>

namespace gr
{

void createShaders(EGL_Context* context)
{
	typedef EGL_Shader_Default S;
	struct Template
	{
		const char* name;
		int flags;
		// GL adds source times blendSource to destination times blendDestination. With
		// GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA, a source of 1.0 at alpha 0.25 over 0.8 gives
		// 0.25 + 0.6 = 0.85.
		unsigned int blendSource;
		unsigned int blendDestination;
	};
	// GL_ONE/GL_ZERO is the shader's own default: no blending.
	static const Template templates[] = {
		{"unlit-plain", S::FLAG_COLORMATERIAL, GL_ONE, GL_ZERO},
		{"unlit-tex", S::FLAG_TEXTURE, GL_ONE, GL_ZERO},
		{"unlit-tex-alpha", S::FLAG_TEXTURE | S::FLAG_NODEPTH, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
		{"diff-plain", S::FLAG_COLORMATERIAL | S::FLAG_LIGHTING, GL_ONE, GL_ZERO},
		{"diff-tex", S::FLAG_LIGHTING | S::FLAG_TEXTURE, GL_ONE, GL_ZERO},
		{"diff-tex-alpha", S::FLAG_COLORMATERIAL | S::FLAG_LIGHTING | S::FLAG_NODEPTH, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
		{"sprite", S::FLAG_TEXTURE | S::FLAG_NODEPTH | S::FLAG_NOCULL, GL_ONE, GL_ZERO},
		// Sprites whose colour is already multiplied by their alpha.
		{"sprite-alpha", S::FLAG_TEXTURE | S::FLAG_NODEPTH | S::FLAG_NOCULL, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
		{"sprite-straightalpha", S::FLAG_TEXTURE | S::FLAG_NODEPTH | S::FLAG_NOCULL, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
		{"sprite-plain", S::FLAG_COLORMATERIAL | S::FLAG_NODEPTH | S::FLAG_NOCULL, GL_ONE, GL_ZERO},
		{"sprite-alphaplain", S::FLAG_COLORMATERIAL | S::FLAG_NODEPTH | S::FLAG_NOCULL, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
		{"lines-debug", S::FLAG_COLORMATERIAL | S::FLAG_NODEPTH, GL_ONE, GL_ZERO},
	};
	for (const Template& t : templates)
	{
		// The Ptr holds a reference, so the shader is released if setBlend or addShaderTemplate
		// throws.
		lang::Ptr<S> shader = new S(context, t.name, t.flags);
		if (t.blendSource != GL_ONE || t.blendDestination != GL_ZERO)
			shader->setBlend(static_cast<int>(t.blendSource), static_cast<int>(t.blendDestination));
		context->addShaderTemplate(shader);
	}
}

Context* EGL_createContext(int width, int height, Context::OrientationType orientation, void (*present)())
{
	EGL_Context* context = new EGL_Context(width, height, orientation, present);
	try
	{
		createShaders(context);
	}
	catch (...)
	{
		// The raw pointer has no other owner here, so it must be freed before rethrowing.
		delete context;
		throw;
	}
	return context;
}

} // gr
