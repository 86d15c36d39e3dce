#ifndef ZO_TESTS_GR_RECORDINGPRIMITIVE_H
#define ZO_TESTS_GR_RECORDINGPRIMITIVE_H

#include <gr/Context.h>
#include <gr/Shader.h>
#include <gr/impl/DIPrimitive.h>
#include <lang/Ptr.h>
#include <string>
#include <vector>

namespace grtest
{

/**
 * A device-independent primitive that keeps what is written into it for a test to read
 * back, remembers the usage it was made with and logs "render" into the log it is given.
 */
class RecordingPrimitive : public gr::DIPrimitive
{
public:
	RecordingPrimitive(std::vector<std::string>* log, PrimType type, const gr::VertexFormat& format, int vertices,
		int indices, gr::Context::UsageFlags usage) :
		usage(usage), m_log(log), m_type(type)
	{
		setFormat(format, vertices, indices);
	}

	const gr::Context::UsageFlags usage;

	void setShader(gr::Shader* shader) override { m_shader = shader; }
	void render() override { m_log->push_back("render"); }
	PrimType type() const override { return m_type; }
	gr::Shader* shader() const override { return m_shader; }

private:
	std::vector<std::string>* m_log;
	PrimType m_type;
	lang::Ptr<gr::Shader> m_shader;
};

} // grtest

#endif
