/*
 * Draws vertex and index data through OpenGL ES 1.1 client arrays. The data lives in memory held
 * by the DIPrimitive base; a static primitive also has one GL buffer per attribute and one for
 * indices, filled by unlock(), while a dynamic one is drawn straight from memory. Changes to the
 * data belong between lock() and unlock(), and render() runs inside a shader pass that has already
 * set the GL state. Binds and array switches go through the shared EGL_State::sm_current, whose
 * record must keep matching GL.
 */
#include <gr/ogles/EGL_Primitive.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_State.h>
#include <gr/GraphicsException.h>
#include <lang/Format.h>
#include <math/float3.h>
#include <math/float4.h>
#include <GLES/gl.h>
#include <cstdint>

namespace gr
{

static VertexFormat withAlignEach4(const VertexFormat& format)
{
	VertexFormat copy = format;
	copy.setAlignEach(4);
	return copy;
}

static bool isTextureSet(int dt)
{
	return dt >= VertexFormat::DT_TEX0 && dt <= VertexFormat::DT_TEX3;
}

// Half floats are kept out because glComponentType() goes by size alone: a two-byte component
// would come out as GL_SHORT and be read as an integer.
static bool hasGLVertexType(VertexFormat::DataFormat df)
{
	return df != VertexFormat::DF_V4_5 && df != VertexFormat::DF_V2_16F && df != VertexFormat::DF_V3_16F &&
		df != VertexFormat::DF_V4_16F;
}

EGL_Primitive::EGL_Primitive(EGL_Context* context, PrimType type, const VertexFormat& format, int vertices,
	int indices, int usage) :
	m_context(context),
	m_indexBuffer(0),
	m_type(type),
	m_lockType(LOCK_NONE),
	m_usage(usage)
{
	for (unsigned int& name : m_vertexBuffers)
		name = 0;
	// Checked before setFormat() sets up storage: the destructor does not run when a constructor
	// throws, so no GL buffer may exist yet.
	for (int dt = 0; dt < VertexFormat::DT_SIZE; ++dt)
	{
		const VertexFormat::DataFormat df = format.getDataFormat(static_cast<VertexFormat::DataType>(dt));
		if (!hasGLVertexType(df))
			lang::throwError<GraphicsException>(lang::Format("Vertex attribute {0} uses data format {1}, which OpenGL ES 1.1 cannot draw",
				dt, static_cast<int>(df)));
	}
	setFormat(withAlignEach4(format), vertices, indices);
}

EGL_Primitive::~EGL_Primitive()
{
	deleteBuffers();
	m_shader = nullptr;
}

bool EGL_Primitive::isDynamic() const
{
	return m_usage == Context::USAGE_DYNAMIC;
}

void EGL_Primitive::allocate(const VertexFormat& format, int vertices, int indices)
{
	DIPrimitive::allocate(format, vertices, indices);
	// A dynamic primitive keeps its buffer names at 0, and render() hands GL memory addresses
	// instead. A static one gets names here but no contents until it is unlocked after writing.
	if (isDynamic())
		return;
	if (indices > 0)
		glGenBuffers(1, &m_indexBuffer);
	for (int dt = 0; dt < VertexFormat::DT_SIZE; ++dt)
		if (format.getDataFormat(static_cast<VertexFormat::DataType>(dt)) != VertexFormat::DF_NONE)
			glGenBuffers(1, &m_vertexBuffers[dt]);
}

void EGL_Primitive::deallocate()
{
	DIPrimitive::deallocate();
	deleteBuffers();
}

void EGL_Primitive::deleteBuffers()
{
	EGL_State& state = EGL_State::sm_current;
	if (m_indexBuffer)
	{
		glDeleteBuffers(1, &m_indexBuffer);
		// GL may hand a deleted name out again. If the record still held it, binding the new
		// buffer would look redundant and be skipped.
		state.forgetBuffer(m_indexBuffer);
		m_indexBuffer = 0;
	}
	for (unsigned int& name : m_vertexBuffers)
	{
		if (name)
		{
			glDeleteBuffers(1, &name);
			state.forgetBuffer(name);
			name = 0;
		}
	}
}

// Only records the type; unlock() acts on it. Locks do not nest: a second lock replaces the type
// and the first unlock clears it.
void EGL_Primitive::lock(LockType type)
{
	m_lockType = type;
}

ContextObject::LockType EGL_Primitive::locked() const
{
	return m_lockType;
}

void EGL_Primitive::unlock()
{
	if (!isDynamic() && (m_lockType & LOCK_WRITE))
	{
		EGL_State& state = EGL_State::sm_current;
		if (!(m_lockType & LOCK_VERTICESONLY) && m_indexBuffer)
		{
			unsigned short* indexData = nullptr;
			int stride = 0;
			getIndexDataPtr(&indexData, &stride);
			state.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
			// Two bytes per index, so 300 indices upload 600 bytes. The whole array is replaced,
			// whatever the draw range is.
			glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices()) * 2, indexData, GL_STATIC_DRAW);
			state.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
		}
		for (int dt = 0; dt < VertexFormat::DT_SIZE; ++dt)
		{
			if (!m_vertexBuffers[dt])
				continue;
			unsigned char* data = nullptr;
			int stride = 0;
			getVertexDataPtr(static_cast<VertexFormat::DataType>(dt), &data, &stride);
			state.bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffers[dt]);
			// The buffer keeps the stride of the source memory, so render() can use that stride
			// from offset 0; 100 vertices at stride 12 take 1200 bytes.
			glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices()) * stride, data, GL_STATIC_DRAW);
			state.bindBuffer(GL_ARRAY_BUFFER, 0);
		}
	}
	m_lockType = LOCK_NONE;
}

void EGL_Primitive::setShader(Shader* shader)
{
	m_shader = shader;
}

Primitive::PrimType EGL_Primitive::type() const
{
	return m_type;
}

Shader* EGL_Primitive::shader() const
{
	return m_shader;
}

static unsigned int clientArrayOf(int dt)
{
	switch (dt)
	{
	case VertexFormat::DT_POSITION: return GL_VERTEX_ARRAY;
	case VertexFormat::DT_NORMAL: return GL_NORMAL_ARRAY;
	case VertexFormat::DT_DIFFUSE: return GL_COLOR_ARRAY;
	// Attributes without a fixed-function array give 0, and enabling or disabling them then does
	// nothing.
	default: return isTextureSet(dt) ? GL_TEXTURE_COORD_ARRAY : 0;
	}
}

bool enableClientState(VertexFormat::DataType dt)
{
	const unsigned int array = clientArrayOf(dt);
	if (array)
	{
		EGL_State& state = EGL_State::sm_current;
		// GL keeps one texture coordinate array per client unit, so the unit is chosen first. It
		// stays chosen, and render() relies on that for glTexCoordPointer.
		if (isTextureSet(dt))
			state.setClientActiveTexture(GL_TEXTURE0 + (dt - VertexFormat::DT_TEX0));
		state.setClientState(array, true);
	}
	return true;
}

void disableClientState(VertexFormat::DataType dt)
{
	const unsigned int array = clientArrayOf(dt);
	if (array)
	{
		EGL_State& state = EGL_State::sm_current;
		if (isTextureSet(dt))
			state.setClientActiveTexture(GL_TEXTURE0 + (dt - VertexFormat::DT_TEX0));
		state.setClientState(array, false);
	}
}

static unsigned int glComponentType(VertexFormat::DataType dt, VertexFormat::DataFormat df)
{
	const int dim = VertexFormat::getDataDim(df);
	// Bytes per component select the type: three components in 12 bytes give 4, hence GL_FLOAT;
	// four in 4 bytes give 1, a byte type. A dimension of 0 skips the division and ends in the
	// default case.
	const int componentBytes = dim > 0 ? VertexFormat::getDataSize(df) / dim : 0;
	switch (componentBytes)
	{
	case 2: return GL_SHORT;
	case 4: return GL_FLOAT;
	default: return dt == VertexFormat::DT_DIFFUSE ? GL_UNSIGNED_BYTE : GL_BYTE;
	}
}

static unsigned int glPrimitiveMode(Primitive::PrimType type)
{
	switch (type)
	{
	case Primitive::PRIM_POINT: return GL_POINTS;
	case Primitive::PRIM_LINE: return GL_LINES;
	case Primitive::PRIM_LINESTRIP: return GL_LINE_STRIP;
	case Primitive::PRIM_TRISTRIP: return GL_TRIANGLE_STRIP;
	case Primitive::PRIM_TRIFAN: return GL_TRIANGLE_FAN;
	default: return GL_TRIANGLES;
	}
}

void EGL_Primitive::render()
{
	if (!m_shader)
		lang::throwError<GraphicsException>(lang::Format("Primitive drawn without a shader"));
	// GL reads the client arrays over the whole range: a range past the data would read
	// outside the primitive's memory.
	if (vertexRangeBegin() < 0 || vertexRangeBegin() > vertexRangeEnd() || vertexRangeEnd() > vertices() ||
		indexRangeBegin() > indexRangeEnd() || indexRangeEnd() > indices())
		lang::throwError<GraphicsException>(lang::Format("Primitive range outside its data: vertices to {0} of {1}, indices to {2} of {3}",
			vertexRangeEnd(), vertices(), indexRangeEnd(), indices()));

	EGL_Context* context = m_context;
	const Shader::SortType sortType = m_shader->sort();
	// Only triangle lists can be reordered; in strips and fans the vertex order itself defines the
	// triangles.
	if (sortType != Shader::SORT_NONE && m_type == PRIM_TRI)
	{
		const int triangles = indices() > 0 ? indices() / 3 : vertices() / 3;
		if (triangles > 0)
		{
			// The lock includes writing, so its release makes unlock() upload the new order again
			// for each sorted draw of a static primitive.
			Lock lock(this, LOCK_READWRITE);
			const math::float4& camera = context->m_cameraPosition;
			const math::float3 eye(camera.x, camera.y, camera.z);
			const int boneCount = context->m_boneMatrices.size();
			const math::float4x4* bones = boneCount > 0 ? context->m_boneMatrices.data() : nullptr;
			switch (sortType)
			{
			case Shader::SORT_BACKTOFRONT: sortBackToFront(eye, context->worldMatrix(), bones, boneCount, context->m_sortBuffer); break;
			case Shader::SORT_FRONTTOBACK: sortFrontToBack(eye, context->worldMatrix(), bones, boneCount, context->m_sortBuffer); break;
			case Shader::SORT_INSIDEOUT: sortInsideOut(context->m_sortBuffer); break;
			case Shader::SORT_OUTSIDEIN: sortOutsideIn(context->m_sortBuffer); break;
			default: break;
			}
		}
	}

	EGL_State& state = EGL_State::sm_current;
	const VertexFormat& format = vertexFormat();
	// With a buffer bound, GL would take the memory addresses passed below as offsets into it.
	if (isDynamic())
		state.bindBuffer(GL_ARRAY_BUFFER, 0);

	for (int i = 0; i < VertexFormat::DT_SIZE; ++i)
	{
		const VertexFormat::DataType dt = static_cast<VertexFormat::DataType>(i);
		const VertexFormat::DataFormat df = format.getDataFormat(dt);
		if (df == VertexFormat::DF_NONE || !enableClientState(dt))
			continue;
		unsigned char* data = nullptr;
		int stride = 0;
		getVertexDataPtr(dt, &data, &stride);
		const void* pointer = data;
		if (!isDynamic())
		{
			// GL captures the buffer bound at the time of the pointer call, so each attribute's
			// buffer is bound just before it; the null pointer means offset 0.
			state.bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffers[dt]);
			pointer = nullptr;
		}
		const GLint count = VertexFormat::getDataDim(df);
		const GLenum type = glComponentType(dt, df);
		if (dt == VertexFormat::DT_POSITION)
			glVertexPointer(count, type, stride, pointer);
		else if (dt == VertexFormat::DT_NORMAL)
			glNormalPointer(type, stride, pointer);
		else if (dt == VertexFormat::DT_DIFFUSE)
			glColorPointer(count, type, stride, pointer);
		else if (isTextureSet(dt))
			glTexCoordPointer(count, type, stride, pointer);
	}

	for (int dt = VertexFormat::DT_TEX0; dt <= VertexFormat::DT_TEX3; ++dt)
	{
		if (format.getDataFormat(static_cast<VertexFormat::DataType>(dt)) == VertexFormat::DF_NONE)
			continue;
		// Identity is loaded as well, or the scale and bias of an earlier primitive would stay in
		// effect.
		math::float4x4 m(1.f);
		if (!vertexTextureCoordinateScaleBiasIsIdentity())
		{
			const math::float4& v = vertexTextureCoordinateScaleBias();
			// One scale serves both axes and the offsets go into the last column: (2, 0.5, 0.25)
			// maps u to 2u + 0.5 and v to 2v + 0.25.
			m(0, 0) = v.x;
			m(1, 1) = v.x;
			m(0, 3) = v.y;
			m(1, 3) = v.z;
		}
		// The unit comes first because loadMatrix() picks the texture matrix of the active unit.
		state.setActiveTexture(GL_TEXTURE0 + (dt - VertexFormat::DT_TEX0));
		state.loadMatrix(GL_TEXTURE, m);
	}

	const GLenum mode = glPrimitiveMode(m_type);
	Context::Statistics& statistics = context->statistics;
	if (indices() > 0)
	{
		unsigned short* indexData = nullptr;
		int indexStride = 0;
		getIndexDataPtr(&indexData, &indexStride);
		state.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, isDynamic() ? 0 : m_indexBuffer);
		// A buffered primitive passes a byte offset into its index buffer, not an address.
		const uintptr_t base = isDynamic() ? reinterpret_cast<uintptr_t>(indexData) : 0;
		const int count = indexRangeEnd() - indexRangeBegin();
		// Two bytes per index: a range from 6 to 18 starts 12 bytes in and draws 12 indices.
		glDrawElements(mode, count, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(base + 2u * indexRangeBegin()));
		statistics.renderedPoints += vertexRangeEnd() - vertexRangeBegin();
		statistics.renderedTriangles += count / 3;
	}
	else
	{
		state.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
		const int n = vertexRangeEnd() - vertexRangeBegin();
		glDrawArrays(mode, vertexRangeBegin(), n);
		statistics.renderedPoints += n;
		statistics.renderedTriangles += n - 2;
	}
	statistics.renderedPrimitives += 1;

	// An array left on would be read by the next draw too, even if that primitive's format lacks
	// it or the memory behind it is gone.
	for (int i = 0; i < VertexFormat::DT_SIZE; ++i)
	{
		const VertexFormat::DataType dt = static_cast<VertexFormat::DataType>(i);
		if (format.getDataFormat(dt) != VertexFormat::DF_NONE)
			disableClientState(dt);
	}
}

} // gr
