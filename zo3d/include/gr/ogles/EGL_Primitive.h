#ifndef GR_OGLES_EGL_PRIMITIVE_H
#define GR_OGLES_EGL_PRIMITIVE_H

#include <gr/impl/DIPrimitive.h>
#include <gr/Shader.h>
#include <lang/Ptr.h>

namespace gr
{

class EGL_Context;

/**
 * The GL ES 1.1 primitive, drawn with client vertex arrays: straight from client memory
 * when dynamic (usage 4), otherwise from GL buffer objects filled when a write lock ends.
 * Attributes stored as half floats or in the packed 5-bit format have no GL ES 1.1 vertex
 * type and are refused at creation.
 */
class EGL_Primitive : public DIPrimitive
{
public:
	EGL_Primitive(EGL_Context* context, PrimType type, const VertexFormat& format, int vertices, int indices,
		int usage);
	~EGL_Primitive() override;

	void lock(LockType type) override;
	/** After a write lock, a buffered primitive uploads its data. */
	void unlock() override;
	LockType locked() const override;

	void setShader(Shader* shader) override;
	/** Needs a shader; the shader's pass has set all other GL state. */
	void render() override;
	PrimType type() const override;
	Shader* shader() const override;

	void allocate(const VertexFormat& format, int vertices, int indices) override;
	void deallocate() override;

	int usage() const { return m_usage; }
	unsigned int indexBufferName() const { return m_indexBuffer; }
	unsigned int vertexBufferName(VertexFormat::DataType dt) const { return m_vertexBuffers[dt]; }

private:
	EGL_Context* m_context;
	lang::Ptr<Shader> m_shader;
	unsigned int m_indexBuffer;
	unsigned int m_vertexBuffers[16];
	PrimType m_type;
	LockType m_lockType;
	int m_usage;

	bool isDynamic() const;
	void deleteBuffers();

	EGL_Primitive(const EGL_Primitive&) = delete;
	EGL_Primitive& operator=(const EGL_Primitive&) = delete;
};

/** Turns on the GL client array of a vertex attribute (texture sets select their client unit first); always true. */
bool enableClientState(VertexFormat::DataType dt);

/** Turns the GL client array of a vertex attribute off. */
void disableClientState(VertexFormat::DataType dt);

} // gr

#endif
