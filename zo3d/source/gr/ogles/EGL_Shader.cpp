/*
 * Gives the shader interface neutral defaults: locks, techniques and matrix arrays do nothing, and
 * the getters return fixed values rather than anything set earlier. Setting a texture or float by
 * parameter type turns the type into its name and calls the overload by name, which
 * EGL_Shader_Default supplies.
 */
#include <gr/ogles/EGL_Shader.h>
#include <math/float4.h>
#include <math/float4x4.h>

namespace gr
{

EGL_Shader::EGL_Shader()
{
}

EGL_Shader::~EGL_Shader()
{
}

void EGL_Shader::lock(LockType)
{
}

void EGL_Shader::unlock()
{
}

void EGL_Shader::setTechnique(const char*)
{
}

bool EGL_Shader::hasTechnique(const char*) const
{
	return true;
}

void EGL_Shader::setTexture(ParamType param, BaseTexture* texture)
{
	setTexture(toString(param), texture);
}

void EGL_Shader::setMatrix(const char*, const math::float4x4&)
{
}

void EGL_Shader::setMatrixArray(ParamType, math::float4x4**, int)
{
}

void EGL_Shader::setFloat(ParamType param, float value)
{
	setFloat(toString(param), value);
}

BaseTexture* EGL_Shader::getTexture(const char*) const
{
	return nullptr;
}

math::float4x4 EGL_Shader::getMatrix(const char*) const
{
	return math::float4x4();
}

math::float4 EGL_Shader::getVector(const char*) const
{
	return math::float4(0.f, 0.f, 0.f, 0.f);
}

float EGL_Shader::getFloat(const char*) const
{
	return 0.f;
}

bool EGL_Shader::enabled() const
{
	return true;
}

} // gr
