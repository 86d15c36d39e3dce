#ifndef GR_PRIMITIVE_H
#define GR_PRIMITIVE_H

#include <gr/ContextObject.h>
#include <gr/VertexFormat.h>
#include <math/float3.h>
#include <math/float4.h>

namespace gr
{

class Shader;

/**
 * One drawable batch of geometry: type, vertex format, vertex and 16-bit index
 * data, the drawn ranges, a bound, scale/bias vectors, the bones it uses and the
 * shader it is drawn with. Writers hold a ContextObject::Lock while they write.
 */
class Primitive : public ContextObject
{
public:
	enum PrimType : int
	{
		PRIM_POINT = 0,
		PRIM_LINE = 1,
		PRIM_LINESTRIP = 2,
		PRIM_TRI = 3,
		PRIM_TRISTRIP = 4,
		PRIM_TRIFAN = 5,
	};

	Primitive();
	~Primitive() override;

	virtual void setShader(Shader* shader) = 0;

	/** Empty in the base. */
	virtual void setPerspectiveCorrection(int mode);

	/** Empty in the base. */
	virtual void setOpacity(int opacity);

	virtual void setVertexPositions(int first, const math::float4* values, int count) = 0;
	virtual void setVertexPositionScaleBias(const math::float4& scaleBias) = 0;
	virtual void setVertexTransformedPositions(int first, const math::float4* values, int count) = 0;
	virtual void setVertexNormals(int first, const math::float4* values, int count) = 0;
	virtual void setVertexDiffuseColors(int first, const math::float4* values, int count) = 0;
	virtual void setVertexSpecularColors(int first, const math::float4* values, int count) = 0;
	virtual void setVertexTangents(int first, const math::float4* values, int count) = 0;
	virtual void setVertexBoneWeights(int first, const math::float4* values, int count) = 0;
	virtual void setVertexBoneIndices(int first, const math::float4* values, int count) = 0;
	virtual void setVertexTextureCoordinates(int first, int set, const math::float4* values, int count) = 0;
	virtual void setVertexTextureCoordinateScaleBias(const math::float4& scaleBias) = 0;

	/** Writes count elements stored in `format` into attribute dt from vertex first on; absent attributes ignore it. */
	virtual void setVertexData(VertexFormat::DataType dt, int first, const void* data, VertexFormat::DataFormat format,
		int count) = 0;

	/** Writes count indices of 1, 2 or 4 bytes each (truncated to 16 bits) from index first on. */
	virtual void setIndexData(int first, const void* data, int bytesPerIndex, int count) = 0;
	virtual void setIndices(int first, const int* values, int count) = 0;

	/** Renumbers the bone indices to positions in the array of bones actually used. */
	virtual void packBones() = 0;
	virtual void setUsedBones(const unsigned char* bones, int count) = 0;

	virtual void render() = 0;

	/** Empty in the base. */
	virtual void setWireframeColor(int colour);

	/** The attribute's first byte (null when absent) and its stride. */
	virtual void getVertexDataPtr(VertexFormat::DataType dt, unsigned char** data, int* stride) = 0;
	virtual void getIndexDataPtr(unsigned short** data, int* stride) = 0;

	virtual void setVertexRangeBegin(int i) = 0;
	virtual void setVertexRangeEnd(int i) = 0;
	virtual void setIndexRangeBegin(int i) = 0;
	virtual void setIndexRangeEnd(int i) = 0;
	virtual void setBound(const math::float3& boundMin, const math::float3& boundMax, float radius) = 0;

	virtual int vertexRangeBegin() const = 0;
	virtual int vertexRangeEnd() const = 0;
	virtual int indexRangeBegin() const = 0;
	virtual int indexRangeEnd() const = 0;
	virtual const unsigned char* usedBoneArray() const = 0;
	virtual PrimType type() const = 0;
	virtual int usedBones() const = 0;
	virtual Shader* shader() const = 0;
	virtual int vertices() const = 0;
	virtual int indices() const = 0;
	virtual const VertexFormat& vertexFormat() const = 0;

	virtual void getVertexPositions(int first, math::float4* out, int count) const = 0;
	virtual void getVertexNormals(int first, math::float4* out, int count) const = 0;
	virtual void getVertexDiffuseColors(int first, math::float4* out, int count) const = 0;
	virtual void getVertexSpecularColors(int first, math::float4* out, int count) const = 0;
	virtual void getVertexTangents(int first, math::float4* out, int count) const = 0;
	virtual void getVertexBoneWeights(int first, math::float4* out, int count) const = 0;
	virtual void getVertexBoneIndices(int first, math::float4* out, int count) const = 0;
	virtual void getVertexTextureCoordinates(int first, int set, math::float4* out, int count) const = 0;
	virtual void getVertexData(VertexFormat::DataType dt, int first, math::float4* out, int count) const = 0;
	virtual void getIndices(int first, int* out, int count) const = 0;

	virtual bool vertexTextureCoordinateScaleBiasIsIdentity() const = 0;
	virtual const math::float4& vertexTextureCoordinateScaleBias() const = 0;
	virtual const math::float4& vertexPositionScaleBias() const = 0;

	virtual const math::float3& boundMin() const = 0;
	virtual const math::float3& boundMax() const = 0;
	virtual float boundRadius() const = 0;
};

} // gr

#endif
