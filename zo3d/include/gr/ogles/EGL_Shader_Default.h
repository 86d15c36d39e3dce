#ifndef GR_OGLES_EGL_SHADER_DEFAULT_H
#define GR_OGLES_EGL_SHADER_DEFAULT_H

#include <gr/ogles/EGL_Shader.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/float4.h>

namespace gr
{

class EGL_Context;

/**
 * The fixed-function shader: a named set of GL ES 1.1 states chosen by flag bits, plus the
 * textures, colours, light and scale/bias of one object. The context keeps one template
 * per built-in name and hands out clones; the clones share the template's flags, blend
 * pair, priority and sort type.
 */
class EGL_Shader_Default : public EGL_Shader
{
public:
	enum Flags
	{
		/** Vertex colours drive the material; otherwise the current colour is white. */
		FLAG_COLORMATERIAL = 0x1000,
		FLAG_LIGHTING = 0x2000,
		FLAG_TEXTURE = 0x4000,
		/** No depth test and no depth writes. */
		FLAG_NODEPTH = 0x8000,
		FLAG_NOCULL = 0x10000,
	};

	/** What a template shares with its clones. */
	class Shared : public lang::Object
	{
	public:
		Shared(EGL_Context* context, int flags);

		EGL_Context* m_context;
		int m_flags;
		int m_priority;
		unsigned int m_blendSource;
		unsigned int m_blendDestination;
		SortType m_sort;
		bool m_inUse;
	};

	EGL_Shader_Default(EGL_Context* context, const lang::String& name, int flags);
	~EGL_Shader_Default() override;

	/** Changes the blending of the template and of all its clones. */
	void setBlend(int source, int destination);
	unsigned int blendSource() const { return m_shared->m_blendSource; }
	unsigned int blendDestination() const { return m_shared->m_blendDestination; }

	Shader* clone() const override;

	using EGL_Shader::setTexture;
	using EGL_Shader::setMatrix;
	using EGL_Shader::setFloat;
	void setTexture(const char* name, BaseTexture* texture) override;
	void setMatrix(ParamType param, const math::float4x4& value) override;
	void setVector(ParamType param, const math::float4& value) override;
	void setVector(const char* name, const math::float4& value) override;
	void setFloat(const char* name, float value) override;

	int begin() override;
	void beginPass(int pass) override;
	void endPass() override;
	void end() override;

	void setName(const lang::String& name) override;
	void setSort(SortType sort) override;
	int priority() const override;
	SortType sort() const override;
	const lang::String& name() const override;
	int flags() const override;

private:
	lang::Ptr<Shared> m_shared;
	BaseTexture* m_baseMap;
	BaseTexture* m_baseMap1;
	math::float4 m_lightPosition;
	math::float4 m_lightColor;
	math::float4 m_ambient;
	math::float4 m_diffuse;
	math::float4 m_specular;
	math::float4 m_scaleBias;
	float m_lineWidth;
	lang::String m_name;

	EGL_Shader_Default(const EGL_Shader_Default& other);
	EGL_Shader_Default& operator=(const EGL_Shader_Default&) = delete;
};

} // gr

#endif
