/*
 * Stands in for real rendering by writing down what a caller does. Shader, primitive and context
 * append to the one log of the context, so the order of calls across the three can be checked. On
 * render the primitive also copies its vertices and the shader's current values into a
 * RecordedDraw, which later changes to either do not alter.
 */
#include "RecordingContext.h"

#include <cstring>

namespace gltest
{

void RecordingShader::setTexture(const char* name, gr::BaseTexture* texture)
{
	// Other names are ignored. The pointer is raw and does not keep the texture alive.
	if (std::strcmp(name, "BASEMAP") == 0)
		baseMap = texture;
}

void RecordingShader::setMatrix(ParamType param, const math::float4x4&)
{
	m_context->log.push_back(std::string("setMatrix ") + toString(param));
}

void RecordingShader::setFloat(const char* name, float value)
{
	if (std::strcmp(name, "LINE_WIDTH") == 0)
		lineWidth = value;
	else if (std::strcmp(name, "ALPHA_FACTOR") == 0)
		alphaFactor = value;
}

int RecordingShader::begin()
{
	// Logged before the flush, so whatever the flush logs follows this "begin".
	m_context->log.push_back("begin");
	if (flushOnBegin)
		flushOnBegin->flush();
	return 1;
}

void RecordingShader::beginPass(int)
{
	m_context->log.push_back("beginPass");
}

void RecordingShader::endPass()
{
	m_context->log.push_back("endPass");
}

void RecordingShader::end()
{
	m_context->log.push_back("end");
}

RecordingPrimitive::RecordingPrimitive(RecordingContext* context, PrimType type, const gr::VertexFormat& format,
	int vertices) :
	m_context(context),
	m_type(type)
{
	setFormat(format, vertices, 0);
}

void RecordingPrimitive::setVertexData(gr::VertexFormat::DataType dt, int first, const void* data,
	gr::VertexFormat::DataFormat format, int count)
{
	// Counts elements written, not distinct vertices: writing the same range twice counts twice.
	m_written[dt] += count;
	DIPrimitive::setVertexData(dt, first, data, format, count);
}

void RecordingPrimitive::render()
{
	m_context->log.push_back("render");
	RecordedDraw draw;
	draw.type = m_type;
	draw.shader = m_shader;
	// The cast is unchecked, so a shader set here must be a RecordingShader; with none set, the
	// values below fall back to null and 0.
	RecordingShader* shader = static_cast<RecordingShader*>(m_shader.ptr());
	draw.baseMap = shader ? shader->baseMap : nullptr;
	draw.lineWidth = shader ? shader->lineWidth : 0.f;
	draw.alphaFactor = shader ? shader->alphaFactor : 0.f;
	draw.clip = m_context->lastClip;
	draw.rangeBegin = vertexRangeBegin();
	draw.rangeEnd = vertexRangeEnd();
	// The copies start at index 0: a range from 4 to 10 gives 6 entries, and positions[0] is
	// vertex 4.
	const int count = draw.rangeEnd - draw.rangeBegin;
	draw.positions.resize(count);
	getVertexPositions(draw.rangeBegin, draw.positions.data(), count);
	if (vertexFormat().getDataFormat(gr::VertexFormat::DT_TEX0) != gr::VertexFormat::DF_NONE)
	{
		draw.texCoords.resize(count);
		getVertexTextureCoordinates(draw.rangeBegin, 0, draw.texCoords.data(), count);
	}
	if (vertexFormat().getDataFormat(gr::VertexFormat::DT_DIFFUSE) != gr::VertexFormat::DF_NONE)
	{
		draw.colours.resize(count);
		getVertexDiffuseColors(draw.rangeBegin, draw.colours.data(), count);
	}
	draw.positionsWritten = m_written[gr::VertexFormat::DT_POSITION];
	draw.texCoordsWritten = m_written[gr::VertexFormat::DT_TEX0];
	draw.coloursWritten = m_written[gr::VertexFormat::DT_DIFFUSE];
	// Starting again from zero makes the next draw report only its own writes when the primitive
	// is reused.
	for (int& written : m_written)
		written = 0;
	m_context->draws.push_back(draw);
}

// What the batcher holds is stored before the flush, which could change it.
FakeImage::~FakeImage()
{
	*m_destroyed = true;
	*m_batcherImage = m_batcher->getImage();
	if (m_batcher->getImage() == this)
		m_batcher->flush();
}

RecordingContext::~RecordingContext()
{
}

gr::Primitive* RecordingContext::getDynamicPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format,
	int vertices, int)
{
	log.push_back("getDynamicPrimitive");
	// A new primitive per call keeps earlier ones intact; the list owns it, so the returned raw
	// pointer lives as long as its entry.
	primitives.push_back(new RecordingPrimitive(this, type, format, vertices));
	return primitives.back();
}

} // gltest
