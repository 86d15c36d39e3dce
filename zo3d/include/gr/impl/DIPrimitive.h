#ifndef GR_IMPL_DIPRIMITIVE_H
#define GR_IMPL_DIPRIMITIVE_H

#include <gr/Primitive.h>
#include <math/float4x4.h>
#include <cstddef>

namespace gr
{

class SortBuffer;

/**
 * Device-independent primitive: owns the vertex and index memory, converts every
 * read and write through the vertex format, packs bone indices and sorts the
 * triangles of a triangle list. A back end derives from it, calls setFormat from
 * its constructor and adds setShader, render, type and shader.
 */
class DIPrimitive : public Primitive
{
public:
	/** Largest index count: indices and index ranges are 16-bit. */
	static const int MAX_INDICES = 65535;

	/** Bone numbers that packBones accepts: 0 to MAX_BONES-1. */
	static const int MAX_BONES = 255;

	DIPrimitive();
	~DIPrimitive() override;

	void setVertexPositions(int first, const math::float4* values, int count) override;
	void setVertexPositionScaleBias(const math::float4& scaleBias) override;
	void setVertexTransformedPositions(int first, const math::float4* values, int count) override;
	void setVertexNormals(int first, const math::float4* values, int count) override;
	void setVertexDiffuseColors(int first, const math::float4* values, int count) override;
	void setVertexSpecularColors(int first, const math::float4* values, int count) override;
	void setVertexTangents(int first, const math::float4* values, int count) override;
	void setVertexBoneWeights(int first, const math::float4* values, int count) override;
	void setVertexBoneIndices(int first, const math::float4* values, int count) override;
	void setVertexTextureCoordinates(int first, int set, const math::float4* values, int count) override;
	void setVertexTextureCoordinateScaleBias(const math::float4& scaleBias) override;
	void setVertexData(VertexFormat::DataType dt, int first, const void* data, VertexFormat::DataFormat format,
		int count) override;
	void setIndexData(int first, const void* data, int bytesPerIndex, int count) override;
	void setIndices(int first, const int* values, int count) override;
	void packBones() override;
	void setUsedBones(const unsigned char* bones, int count) override;
	void getVertexDataPtr(VertexFormat::DataType dt, unsigned char** data, int* stride) override;
	void getIndexDataPtr(unsigned short** data, int* stride) override;
	void setVertexRangeBegin(int i) override;
	void setVertexRangeEnd(int i) override;
	void setIndexRangeBegin(int i) override;
	void setIndexRangeEnd(int i) override;
	void setBound(const math::float3& boundMin, const math::float3& boundMax, float radius) override;
	int vertexRangeBegin() const override;
	int vertexRangeEnd() const override;
	int indexRangeBegin() const override;
	int indexRangeEnd() const override;
	const unsigned char* usedBoneArray() const override;
	int usedBones() const override;
	int vertices() const override;
	int indices() const override;
	const VertexFormat& vertexFormat() const override;
	void getVertexPositions(int first, math::float4* out, int count) const override;
	void getVertexNormals(int first, math::float4* out, int count) const override;
	void getVertexDiffuseColors(int first, math::float4* out, int count) const override;
	void getVertexSpecularColors(int first, math::float4* out, int count) const override;
	void getVertexTangents(int first, math::float4* out, int count) const override;
	void getVertexBoneWeights(int first, math::float4* out, int count) const override;
	void getVertexBoneIndices(int first, math::float4* out, int count) const override;
	void getVertexTextureCoordinates(int first, int set, math::float4* out, int count) const override;
	void getVertexData(VertexFormat::DataType dt, int first, math::float4* out, int count) const override;
	void getIndices(int first, int* out, int count) const override;
	bool vertexTextureCoordinateScaleBiasIsIdentity() const override;
	const math::float4& vertexTextureCoordinateScaleBias() const override;
	const math::float4& vertexPositionScaleBias() const override;
	const math::float3& boundMin() const override;
	const math::float3& boundMax() const override;
	float boundRadius() const override;

	/**
	 * Allocates one zeroed block: a 64-byte table of the attribute and index
	 * offsets, each present attribute's array, then the indices.
	 */
	virtual void allocate(const VertexFormat& format, int vertices, int indices);
	virtual void deallocate();

	/**
	 * Replaces format and sizes, frees the old data and allocates anew. Refuses
	 * negative counts and more than MAX_INDICES indices with GraphicsException.
	 */
	void setFormat(const VertexFormat& format, int vertices, int indices);

	/** Rewrites the index data so that triangle k becomes the old triangle order[k]; scratch holds all indices. */
	void reorderTriangles(const unsigned short* order, unsigned short* scratch);

	/** Centre of the axis-aligned box around all vertex positions; (0,0,0) without vertices. */
	math::float3 center() const;

	/**
	 * Squared distance from eye of each of the first count triangles (order[t] = t).
	 * Without bone weights or bones the triangle centre goes through world; with
	 * them each vertex is blended from its first two bones and world is not applied.
	 */
	void getTriangleDistances(const math::float3& eye, const math::float4x4& world, const math::float4x4* bones,
		int boneCount, unsigned short* order, float* keys, int count) const;

	/** Farthest triangles first. */
	void sortBackToFront(const math::float3& eye, const math::float4x4& world, const math::float4x4* bones,
		int boneCount, SortBuffer& buffer);

	/** Nearest triangles first. */
	void sortFrontToBack(const math::float3& eye, const math::float4x4& world, const math::float4x4* bones,
		int boneCount, SortBuffer& buffer);

	/** Triangles nearest to center() first. */
	void sortInsideOut(SortBuffer& buffer);

	/** Triangles farthest from center() first. */
	void sortOutsideIn(SortBuffer& buffer);

	/** Start and size of the data block (table, vertices, indices); null and 0 while deallocated. */
	const unsigned char* dataBlock() const { return m_data; }
	size_t dataBlockSize() const { return m_dataSize; }

private:
	enum
	{
		TABLE_ENTRIES = 16,
		TABLE_INDICES = 12,
		TABLE_BYTES = 64
	};

	math::float4 m_positionScaleBias;
	math::float4 m_texCoordScaleBias;
	math::float3 m_boundMin;
	math::float3 m_boundMax;
	float m_boundRadius;
	unsigned char* m_data;
	size_t m_dataSize;
	unsigned char* m_usedBoneArray;
	int m_vertices;
	int m_indices;
	int m_vertexRangeBegin;
	int m_vertexRangeEnd;
	unsigned short m_indexRangeBegin;
	unsigned short m_indexRangeEnd;
	VertexFormat m_format;
	unsigned char m_usedBones;
	bool m_texCoordScaleBiasIsIdentity;

	unsigned char* attributeData(int dt) const;
	unsigned short* indexData() const;
	int attributeStride(int dt) const;
	void clearFormat();
	void sortTriangles(const math::float3& eye, const math::float4x4& world, const math::float4x4* bones,
		int boneCount, SortBuffer& buffer, bool descending);

	DIPrimitive(const DIPrimitive&) = delete;
	DIPrimitive& operator=(const DIPrimitive&) = delete;
};

} // gr

#endif
