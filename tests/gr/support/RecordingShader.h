/*
 * Implements gr::Shader without compiling or drawing anything, so that a test can check in which
 * order a renderer drives a shader. The log belongs to the test and can be shared with other
 * recorders, which puts the calls of several objects into one sequence. Bound textures go into a
 * map instead of the log, so binding order is not visible.
 */
#ifndef ZO_TESTS_GR_RECORDINGSHADER_H
#define ZO_TESTS_GR_RECORDINGSHADER_H

#include <gr/BaseTexture.h>
#include <gr/Shader.h>
#include <lang/String.h>
#include <math/float4.h>
#include <math/float4x4.h>
#include <map>
#include <string>
#include <vector>

namespace grtest
{

/**
 * A shader of our own interface with a set priority and one pass. It keeps the textures
 * bound to it by name and writes its protocol calls ("begin", "setMatrix PROJTM",
 * "beginPass 0", "endPass", "end") into the log it is given.
 */
class RecordingShader : public gr::Shader
{
public:
	// The log is not owned and is written to without a null check, so it must exist and outlive
	// the shader and its clones.
	RecordingShader(std::vector<std::string>* log, int priority) : m_log(log), m_priority(priority) {}

	std::map<std::string, gr::BaseTexture*> textures;

	// The clone writes to the same log and has the same priority, but starts without the bound
	// textures and the name.
	Shader* clone() const override { return new RecordingShader(m_log, m_priority); }
	void setTechnique(const char*) override {}
	bool hasTechnique(const char*) const override { return true; }
	void setTexture(ParamType, gr::BaseTexture*) override {}
	void setTexture(const char* name, gr::BaseTexture* texture) override { textures[name] = texture; }
	void setMatrix(ParamType param, const math::float4x4&) override
	{
		m_log->push_back(std::string("setMatrix ") + toString(param));
	}
	// Setting a matrix by name is not logged; only the ParamType overload above is.
	void setMatrix(const char*, const math::float4x4&) override {}
	void setMatrixArray(ParamType, math::float4x4**, int) override {}
	void setVector(ParamType, const math::float4&) override {}
	void setVector(const char*, const math::float4&) override {}
	void setFloat(ParamType, float) override {}
	void setFloat(const char*, float) override {}
	gr::BaseTexture* getTexture(const char* name) const override
	{
		// Uses find() because operator[] would insert an entry for an unknown name and is not
		// available in a const method.
		const auto it = textures.find(name);
		return it == textures.end() ? nullptr : it->second;
	}
	math::float4x4 getMatrix(const char*) const override { return math::float4x4(1.f); }
	math::float4 getVector(const char*) const override { return math::float4(); }
	float getFloat(const char*) const override { return 0.f; }
	int begin() override
	{
		m_log->push_back("begin");
		// One pass, so a caller that loops over the result logs just "beginPass 0".
		return 1;
	}
	void beginPass(int pass) override { m_log->push_back("beginPass " + std::to_string(pass)); }
	void endPass() override { m_log->push_back("endPass"); }
	void end() override { m_log->push_back("end"); }
	void setName(const lang::String& name) override { m_name = name; }
	void setSort(SortType) override {}
	int priority() const override { return m_priority; }
	SortType sort() const override { return SORT_NONE; }
	bool enabled() const override { return true; }
	const lang::String& name() const override { return m_name; }
	int flags() const override { return 0; }

private:
	std::vector<std::string>* m_log;
	int m_priority;
	lang::String m_name;
};

} // grtest

#endif
