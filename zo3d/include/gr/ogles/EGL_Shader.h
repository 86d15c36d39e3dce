#ifndef GR_OGLES_EGL_SHADER_H
#define GR_OGLES_EGL_SHADER_H

#include <gr/Shader.h>

namespace gr
{

/**
 * The GL back end's answers for the general parts of a shader: techniques, bone matrices
 * and named matrices are not used by the fixed-function pipeline, so they are ignored;
 * enumerated float and texture parameters go through their names.
 */
class EGL_Shader : public Shader
{
public:
	EGL_Shader();
	~EGL_Shader() override;

	void lock(LockType type) override;
	void unlock() override;

	void setTechnique(const char* name) override;
	bool hasTechnique(const char* name) const override;

	using Shader::setTexture;
	using Shader::setMatrix;
	using Shader::setFloat;
	void setTexture(ParamType param, BaseTexture* texture) override;
	void setMatrix(const char* name, const math::float4x4& value) override;
	void setMatrixArray(ParamType param, math::float4x4** values, int count) override;
	void setFloat(ParamType param, float value) override;

	BaseTexture* getTexture(const char* name) const override;
	math::float4x4 getMatrix(const char* name) const override;
	math::float4 getVector(const char* name) const override;
	float getFloat(const char* name) const override;

	bool enabled() const override;
};

} // gr

#endif
