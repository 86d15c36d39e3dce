/*
 * Keeps a primitive's vertices and 16-bit indices in one heap block and can reorder its triangles
 * by distance. setFormat() must come first: it sizes the block and writes the offset table through
 * which the accessors find an attribute. Setters and getters convert between float4 and the stored
 * format, so packBones() and the sorts work on plain floats. A sort computes a key for each
 * triangle, sorts triangle numbers in the caller's SortBuffer and then rewrites the index data. An
 * attribute missing from the format is ignored on writing and reads as zeros.
 */
#include <gr/impl/DIPrimitive.h>
#include <gr/impl/SortBuffer.h>
#include <gr/GraphicsException.h>
#include <lang/Format.h>
#include <lang/OutOfMemoryException.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace gr
{

namespace
{

bool isByteFormat(VertexFormat::DataFormat df)
{
	return df == VertexFormat::DF_S_8 || df == VertexFormat::DF_V2_8 || df == VertexFormat::DF_V3_8 ||
		df == VertexFormat::DF_V4_8;
}

/**
 * The bone number a stored bone-index component stands for, or -1 when it lies
 * outside 0..MAX_BONES-1. Byte components read back signed, but bone numbers
 * are unsigned: a stored 200 is bone 200, not -56.
 */
int boneNumber(float value, VertexFormat::DataFormat df)
{
	// Converting a float outside the int range is undefined, so it is refused before the cast. The
	// condition is negated so that NaN, which fails both comparisons, is refused too.
	if (!(value > -2147483648.f && value < 2147483647.f))
		return -1;
	int bone = int(value);
	if (bone < 0 && isByteFormat(df))
		bone += 256;
	return bone >= 0 && bone < DIPrimitive::MAX_BONES ? bone : -1;
}

// The w of 1 lets the matrix translation act on the point; the resulting w is dropped without a
// divide, which suits affine matrices.
math::float3 transformPoint(const math::float4x4& m, const math::float3& p)
{
	return m.transform(math::float4(p, 1.f)).xyz();
}

} // namespace

DIPrimitive::DIPrimitive() :
	m_positionScaleBias(1.f, 0.f, 0.f, 0.f),
	m_texCoordScaleBias(1.f, 0.f, 0.f, 0.f),
	m_boundMin(0.f, 0.f, 0.f),
	m_boundMax(0.f, 0.f, 0.f),
	m_boundRadius(0.f),
	m_data(nullptr),
	m_dataSize(0),
	m_usedBoneArray(nullptr),
	m_vertices(0),
	m_indices(0),
	m_vertexRangeBegin(0),
	m_vertexRangeEnd(0),
	m_indexRangeBegin(0),
	m_indexRangeEnd(0),
	m_usedBones(0),
	m_texCoordScaleBiasIsIdentity(true)
{
}

DIPrimitive::~DIPrimitive()
{
	clearFormat();
	DIPrimitive::deallocate();
}

// Leaves the data block, the bounds and both scale-bias vectors alone, so these last three outlive
// a setFormat() and need setting again for new geometry.
void DIPrimitive::clearFormat()
{
	m_usedBones = 0;
	m_format = VertexFormat();
	m_vertices = 0;
	m_indices = 0;
	m_vertexRangeBegin = 0;
	m_vertexRangeEnd = 0;
	m_indexRangeBegin = 0;
	m_indexRangeEnd = 0;
	delete[] m_usedBoneArray;
	m_usedBoneArray = nullptr;
}

// Both counts are checked before anything is released, so a rejected call leaves the old contents
// intact.
void DIPrimitive::setFormat(const VertexFormat& format, int vertices, int indices)
{
	if (vertices < 0)
		lang::throwError(GraphicsException(lang::Format("Invalid vertex count: {0}", vertices)));
	// Indices and index ranges are 16-bit: a larger primitive would draw only part of its triangles.
	if (indices < 0 || indices > MAX_INDICES)
		lang::throwError(GraphicsException(
			lang::Format("Invalid index count: {0}, maximum supported: {1}", indices, int(MAX_INDICES))));

	// allocate() overwrites m_data without freeing it, so the old block has to go first.
	clearFormat();
	deallocate();
	m_format = format;
	m_vertices = vertices;
	m_vertexRangeBegin = 0;
	m_vertexRangeEnd = vertices;
	m_indices = indices;
	m_indexRangeBegin = 0;
	m_indexRangeEnd = static_cast<unsigned short>(indices);
	allocate(format, vertices, indices);
}

// The block holds the table, then the attributes in DataType order, then the indices. One
// attribute with a 12-byte stride, 3 vertices and 6 indices put the attribute at 64, the indices
// at 100 and the end at 112.
void DIPrimitive::allocate(const VertexFormat& format, int vertices, int indices)
{
	// The table holds 32-bit offsets from the block start rather than pointers, so it
	// keeps its 64 bytes on 64-bit systems; offset 0 marks an absent attribute.
	uint32_t table[TABLE_ENTRIES] = {};
	uint64_t offset = TABLE_BYTES;
	for (int dt = 0; dt < VertexFormat::DT_SIZE; ++dt)
	{
		const VertexFormat::DataFormat df = format.getDataFormat(VertexFormat::DataType(dt));
		if (df == VertexFormat::DF_NONE)
			continue;
		table[dt] = uint32_t(offset);
		offset += uint64_t(vertices) * uint64_t(VertexFormat::getDataSizeAligned(df, format.alignEach()));
		if (offset > UINT32_MAX)
			lang::throw_OutOfMemoryException();
	}
	// Indices are read and written as 16-bit words, so they start on an even byte.
	offset = (offset + 1) & ~uint64_t(1);
	if (indices > 0)
		table[TABLE_INDICES] = uint32_t(offset);
	offset += uint64_t(indices) * 2;
	if (offset > UINT32_MAX)
		lang::throw_OutOfMemoryException();

	// The trailing parentheses zero the block, so data not yet written reads as 0. m_data changes
	// only once the allocation has succeeded.
	unsigned char* data = new (std::nothrow) unsigned char[size_t(offset)]();
	if (!data)
		lang::throw_OutOfMemoryException();
	memcpy(data, table, sizeof(table));
	m_data = data;
	m_dataSize = size_t(offset);
}

void DIPrimitive::deallocate()
{
	delete[] m_data;
	m_data = nullptr;
	m_dataSize = 0;
}

// Null means no block, a number outside the table or an absent attribute. The pointer is writable
// even from a const primitive and dies with the block at the next setFormat().
unsigned char* DIPrimitive::attributeData(int dt) const
{
	if (!m_data || dt < 0 || dt >= TABLE_ENTRIES)
		return nullptr;
	uint32_t offset;
	memcpy(&offset, m_data + 4 * dt, sizeof(offset));
	return offset != 0 ? m_data + offset : nullptr;
}

unsigned short* DIPrimitive::indexData() const
{
	return reinterpret_cast<unsigned short*>(attributeData(TABLE_INDICES));
}

int DIPrimitive::attributeStride(int dt) const
{
	return VertexFormat::getDataSizeAligned(m_format.getDataFormat(VertexFormat::DataType(dt)), m_format.alignEach());
}

void DIPrimitive::setVertexPositions(int first, const math::float4* values, int count)
{
	setVertexData(VertexFormat::DT_POSITION, first, values, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexPositionScaleBias(const math::float4& scaleBias)
{
	m_positionScaleBias = scaleBias;
}

void DIPrimitive::setVertexTransformedPositions(int first, const math::float4* values, int count)
{
	setVertexData(VertexFormat::DT_POSITIONT, first, values, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexNormals(int first, const math::float4* values, int count)
{
	setVertexData(VertexFormat::DT_NORMAL, first, values, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexDiffuseColors(int first, const math::float4* values, int count)
{
	setVertexData(VertexFormat::DT_DIFFUSE, first, values, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexSpecularColors(int first, const math::float4* values, int count)
{
	setVertexData(VertexFormat::DT_SPECULAR, first, values, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexTangents(int first, const math::float4* values, int count)
{
	setVertexData(VertexFormat::DT_TANGENT, first, values, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexBoneWeights(int first, const math::float4* values, int count)
{
	setVertexData(VertexFormat::DT_BONEWEIGHTS, first, values, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexBoneIndices(int first, const math::float4* values, int count)
{
	setVertexData(VertexFormat::DT_BONEINDICES, first, values, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexTextureCoordinates(int first, int set, const math::float4* values, int count)
{
	if (set < 0 || set > 3)
		return;
	setVertexData(VertexFormat::DataType(VertexFormat::DT_TEX0 + set), first, values, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexTextureCoordinateScaleBias(const math::float4& scaleBias)
{
	m_texCoordScaleBias = scaleBias;
	// The flag must stay in step with the vector; (1, 0, 0, 0) counts as identity and is also the
	// constructor's starting value.
	m_texCoordScaleBiasIsIdentity = scaleBias == math::float4(1.f, 0.f, 0.f, 0.f);
}

// The source is tightly packed in its own format, while the destination steps by the aligned
// stride. Values stored in a narrower format need not read back exactly.
void DIPrimitive::setVertexData(VertexFormat::DataType dt, int first, const void* data, VertexFormat::DataFormat format,
	int count)
{
	unsigned char* dst = attributeData(dt);
	if (!dst || count <= 0)
		return;
	// Comparing count with the space left avoids overflow in first + count. With 10 vertices and
	// first 8, a count of 3 exceeds the 2 left and throws.
	if (first < 0 || count > m_vertices - first)
		lang::throwError(GraphicsException(
			lang::Format("Vertices {0} to {1} outside primitive of {2} vertices", first, first + count - 1, m_vertices)));
	const int stride = attributeStride(dt);
	VertexFormat::copyData(dst + size_t(first) * size_t(stride), stride, m_format.getDataFormat(dt), data,
		VertexFormat::getDataSize(format), format, count);
}

void DIPrimitive::getVertexData(VertexFormat::DataType dt, int first, math::float4* out, int count) const
{
	if (count <= 0)
		return;
	const unsigned char* src = attributeData(dt);
	if (!src)
	{
		// Zeros stand in for a missing attribute, whatever the range asked for. packBones() relies
		// on this: without weights no bone counts as used.
		std::fill(out, out + count, math::float4(0.f, 0.f, 0.f, 0.f));
		return;
	}
	if (first < 0 || count > m_vertices - first)
		lang::throwError(GraphicsException(
			lang::Format("Vertices {0} to {1} outside primitive of {2} vertices", first, first + count - 1, m_vertices)));
	const int stride = attributeStride(dt);
	VertexFormat::copyData(out, int(sizeof(math::float4)), VertexFormat::DF_V4_32, src + size_t(first) * size_t(stride),
		stride, m_format.getDataFormat(dt), count);
}

// Source indices are 1, 2 or 4 bytes wide, tightly packed in native byte order; another width
// writes nothing.
void DIPrimitive::setIndexData(int first, const void* data, int bytesPerIndex, int count)
{
	unsigned short* dst = indexData();
	if (!dst || count <= 0)
		return;
	if (first < 0 || count > m_indices - first)
		lang::throwError(GraphicsException(
			lang::Format("Indices {0} to {1} outside primitive of {2} indices", first, first + count - 1, m_indices)));
	const unsigned char* src = static_cast<const unsigned char*>(data);
	dst += first;
	switch (bytesPerIndex)
	{
	case 1:
		for (int i = 0; i < count; ++i)
			dst[i] = src[i];
		break;
	case 2:
		memcpy(dst, src, size_t(count) * 2);
		break;
	case 4:
		for (int i = 0; i < count; ++i)
		{
			uint32_t v;
			memcpy(&v, src + 4 * i, 4);
			dst[i] = static_cast<unsigned short>(v);
		}
		break;
	default:
		break;
	}
}

void DIPrimitive::setIndices(int first, const int* values, int count)
{
	setIndexData(first, values, int(sizeof(int)), count);
}

void DIPrimitive::getIndices(int first, int* out, int count) const
{
	const unsigned short* src = indexData();
	// Unlike getVertexData(), a primitive without indices leaves the output untouched.
	if (!src || count <= 0)
		return;
	if (first < 0 || count > m_indices - first)
		lang::throwError(GraphicsException(
			lang::Format("Indices {0} to {1} outside primitive of {2} indices", first, first + count - 1, m_indices)));
	for (int i = 0; i < count; ++i)
		out[i] = src[first + i];
}

// Renumbers the bones that carry weight to 0..count-1 in ascending order and keeps their original
// numbers in the used-bone array. If only bones 7 and 200 have weight, the array becomes {7, 200},
// and stored 7 and 200 become 0 and 1. A second call would list packed numbers instead of
// originals, so run it once for each set of bone indices loaded.
void DIPrimitive::packBones()
{
	const VertexFormat::DataFormat indexFormat = m_format.getDataFormat(VertexFormat::DT_BONEINDICES);
	if (indexFormat == VertexFormat::DF_NONE)
		return;

	// This pass only reads, so a bad bone number throws before the primitive has changed.
	bool used[MAX_BONES] = {};
	int count = 0;
	for (int v = 0; v < m_vertices; ++v)
	{
		math::float4 weights;
		math::float4 bones;
		getVertexBoneWeights(v, &weights, 1);
		getVertexBoneIndices(v, &bones, 1);
		for (int c = 0; c < 4; ++c)
		{
			// A component without positive weight may hold any bone number; the negated test skips
			// NaN weights as well.
			if (!(weights[c] > 0.f))
				continue;
			const int bone = boneNumber(bones[c], indexFormat);
			if (bone < 0)
				lang::throwError(GraphicsException(lang::Format(
					"Bone index {0} of vertex {1} out of range [0-{2}]", bones[c], v, int(MAX_BONES - 1))));
			if (!used[bone])
			{
				used[bone] = true;
				++count;
			}
		}
	}

	unsigned char array[MAX_BONES];
	// Maps an original bone number to its packed one; entries for unused bones stay 0.
	unsigned char position[MAX_BONES] = {};
	int n = 0;
	for (int bone = 0; bone < MAX_BONES; ++bone)
	{
		if (used[bone])
		{
			position[bone] = static_cast<unsigned char>(n);
			array[n++] = static_cast<unsigned char>(bone);
		}
	}
	setUsedBones(array, count);

	for (int v = 0; v < m_vertices; ++v)
	{
		math::float4 bones;
		getVertexBoneIndices(v, &bones, 1);
		for (int c = 0; c < 4; ++c)
		{
			const int bone = boneNumber(bones[c], indexFormat);
			// A component without weight may name an unused or invalid bone. It becomes 0, because
			// getTriangleDistances() checks bone numbers without looking at their weights.
			bones[c] = bone >= 0 ? float(position[bone]) : 0.f;
		}
		setVertexBoneIndices(v, &bones, 1);
	}
}

void DIPrimitive::setUsedBones(const unsigned char* bones, int count)
{
	if (count < 0 || count > MAX_BONES)
		lang::throwError(GraphicsException(lang::Format("Invalid used bone count: {0}", count)));
	delete[] m_usedBoneArray;
	// Cleared before the allocation below, which can throw: the destructor must not delete the old
	// array twice.
	m_usedBoneArray = nullptr;
	m_usedBones = static_cast<unsigned char>(count);
	if (count >= 1)
	{
		m_usedBoneArray = new unsigned char[size_t(count)];
		memcpy(m_usedBoneArray, bones, size_t(count));
	}
}

// Gives direct access in the stored format, without conversion; the stride is in bytes. The
// pointer is null for an absent attribute and is valid until the next setFormat().
void DIPrimitive::getVertexDataPtr(VertexFormat::DataType dt, unsigned char** data, int* stride)
{
	*data = attributeData(dt);
	*stride = attributeStride(dt);
}

void DIPrimitive::getIndexDataPtr(unsigned short** data, int* stride)
{
	*data = indexData();
	*stride = 2;
}

// Ranges are stored as given, so callers keep them within the current counts; setFormat() resets
// them to the full primitive.
void DIPrimitive::setVertexRangeBegin(int i)
{
	m_vertexRangeBegin = i;
}

void DIPrimitive::setVertexRangeEnd(int i)
{
	m_vertexRangeEnd = i;
}

void DIPrimitive::setIndexRangeBegin(int i)
{
	m_indexRangeBegin = static_cast<unsigned short>(i);
}

void DIPrimitive::setIndexRangeEnd(int i)
{
	m_indexRangeEnd = static_cast<unsigned short>(i);
}

void DIPrimitive::setBound(const math::float3& boundMin, const math::float3& boundMax, float radius)
{
	m_boundMin = boundMin;
	m_boundMax = boundMax;
	m_boundRadius = radius;
}

int DIPrimitive::vertexRangeBegin() const
{
	return m_vertexRangeBegin;
}

int DIPrimitive::vertexRangeEnd() const
{
	return m_vertexRangeEnd;
}

int DIPrimitive::indexRangeBegin() const
{
	return m_indexRangeBegin;
}

int DIPrimitive::indexRangeEnd() const
{
	return m_indexRangeEnd;
}

// After packBones(), entry i is the original number of packed bone i. The array belongs to the
// primitive and is null when usedBones() is 0.
const unsigned char* DIPrimitive::usedBoneArray() const
{
	return m_usedBoneArray;
}

int DIPrimitive::usedBones() const
{
	return m_usedBones;
}

int DIPrimitive::vertices() const
{
	return m_vertices;
}

int DIPrimitive::indices() const
{
	return m_indices;
}

const VertexFormat& DIPrimitive::vertexFormat() const
{
	return m_format;
}

// Values come back without vertexPositionScaleBias() applied; center() and the sorts use these
// same positions.
void DIPrimitive::getVertexPositions(int first, math::float4* out, int count) const
{
	getVertexData(VertexFormat::DT_POSITION, first, out, count);
}

void DIPrimitive::getVertexNormals(int first, math::float4* out, int count) const
{
	getVertexData(VertexFormat::DT_NORMAL, first, out, count);
}

void DIPrimitive::getVertexDiffuseColors(int first, math::float4* out, int count) const
{
	getVertexData(VertexFormat::DT_DIFFUSE, first, out, count);
}

void DIPrimitive::getVertexSpecularColors(int first, math::float4* out, int count) const
{
	getVertexData(VertexFormat::DT_SPECULAR, first, out, count);
}

void DIPrimitive::getVertexTangents(int first, math::float4* out, int count) const
{
	getVertexData(VertexFormat::DT_TANGENT, first, out, count);
}

void DIPrimitive::getVertexBoneWeights(int first, math::float4* out, int count) const
{
	getVertexData(VertexFormat::DT_BONEWEIGHTS, first, out, count);
}

void DIPrimitive::getVertexBoneIndices(int first, math::float4* out, int count) const
{
	getVertexData(VertexFormat::DT_BONEINDICES, first, out, count);
}

void DIPrimitive::getVertexTextureCoordinates(int first, int set, math::float4* out, int count) const
{
	if (set < 0 || set > 3)
		return;
	getVertexData(VertexFormat::DataType(VertexFormat::DT_TEX0 + set), first, out, count);
}

bool DIPrimitive::vertexTextureCoordinateScaleBiasIsIdentity() const
{
	return m_texCoordScaleBiasIsIdentity;
}

const math::float4& DIPrimitive::vertexTextureCoordinateScaleBias() const
{
	return m_texCoordScaleBias;
}

const math::float4& DIPrimitive::vertexPositionScaleBias() const
{
	return m_positionScaleBias;
}

const math::float3& DIPrimitive::boundMin() const
{
	return m_boundMin;
}

const math::float3& DIPrimitive::boundMax() const
{
	return m_boundMax;
}

float DIPrimitive::boundRadius() const
{
	return m_boundRadius;
}

// order[k] names the old triangle that moves to place k: order {1, 0} turns indices 0 1 2 3 4 5
// into 3 4 5 0 1 2. scratch needs three entries for each triangle, since copying in place would
// overwrite triangles still to be read.
void DIPrimitive::reorderTriangles(const unsigned short* order, unsigned short* scratch)
{
	unsigned short* indices = indexData();
	const int n = m_indices / 3;
	if (!indices || n <= 0)
		return;
	for (int k = 0; k < n; ++k)
	{
		const int t = order[k];
		if (t >= n)
			lang::throwError(GraphicsException(lang::Format("Triangle {0} outside primitive of {1} triangles", t, n)));
		scratch[3 * k] = indices[3 * t];
		scratch[3 * k + 1] = indices[3 * t + 1];
		scratch[3 * k + 2] = indices[3 * t + 2];
	}
	// Copied back only after all triangle numbers were checked, so an exception leaves the index
	// data unchanged.
	memcpy(indices, scratch, size_t(3 * n) * sizeof(unsigned short));
}

// Midpoint of the box around the vertices, not their average: x values 0, 1 and 8 give 4, not 3.
// Vertices that no index refers to count too.
math::float3 DIPrimitive::center() const
{
	if (m_vertices <= 0)
		return math::float3(0.f, 0.f, 0.f);
	math::float3 lo(FLT_MAX, FLT_MAX, FLT_MAX);
	math::float3 hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
	for (int v = 0; v < m_vertices; ++v)
	{
		math::float4 p;
		getVertexPositions(v, &p, 1);
		for (int c = 0; c < 3; ++c)
		{
			lo[c] = std::min(lo[c], p[c]);
			hi[c] = std::max(hi[c], p[c]);
		}
	}
	return (lo + hi) * 0.5f;
}

// Fills keys[t] with the squared distance from eye to the centroid of triangle t; squares sort
// like distances, so no root is taken. Skinned triangles ignore world: the bone matrices must
// already lead into the space of eye, and are indexed by the stored, possibly packed, bone
// numbers.
void DIPrimitive::getTriangleDistances(const math::float3& eye, const math::float4x4& world,
	const math::float4x4* bones, int boneCount, unsigned short* order, float* keys, int count) const
{
	const unsigned short* indices = indexData();
	// Without indices, each three consecutive vertices form a triangle. Entries past the clamped
	// count are not written.
	const int available = indices ? m_indices / 3 : m_vertices / 3;
	if (count > available)
		count = available;
	const bool skinned = bones != nullptr && m_format.getDataFormat(VertexFormat::DT_BONEWEIGHTS) != VertexFormat::DF_NONE;
	const VertexFormat::DataFormat boneFormat = m_format.getDataFormat(VertexFormat::DT_BONEINDICES);

	for (int t = 0; t < count; ++t)
	{
		math::float3 sum(0.f, 0.f, 0.f);
		for (int k = 0; k < 3; ++k)
		{
			const int v = indices ? indices[3 * t + k] : 3 * t + k;
			if (v >= m_vertices)
				lang::throwError(GraphicsException(
					lang::Format("Index {0} outside primitive of {1} vertices", v, m_vertices)));
			math::float4 p;
			getVertexPositions(v, &p, 1);
			if (skinned)
			{
				math::float4 weights;
				math::float4 boneIndices;
				getVertexBoneWeights(v, &weights, 1);
				getVertexBoneIndices(v, &boneIndices, 1);
				const int b0 = boneNumber(boneIndices.x, boneFormat);
				const int b1 = boneNumber(boneIndices.y, boneFormat);
				if (b0 < 0 || b0 >= boneCount || b1 < 0 || b1 >= boneCount)
					lang::throwError(GraphicsException(lang::Format(
						"Bone index of vertex {0} outside the {1} bone matrices", v, boneCount)));
				// At most two bones count here. The second takes what the first leaves: a
				// weights.x of 0.75 gives it 0.25, whatever weights.y holds.
				const float w = weights.x;
				sum += transformPoint(bones[b0], p.xyz()) * w + transformPoint(bones[b1], p.xyz()) * (1.f - w);
			}
			else
			{
				sum += p.xyz();
			}
		}
		const math::float3 m = sum * (1.f / 3.f);
		float key;
		if (skinned)
		{
			const math::float3 d = m - eye;
			key = dot(d, d);
		}
		else
		{
			const math::float4 q = world.transform(math::float4(m, 1.f));
			const float dx = q.x - eye.x;
			const float dy = q.y - eye.y;
			const float dz = q.z - eye.z;
			// An affine world matrix leaves q.w at 1, which makes this term 0.
			const float dw = q.w - 1.f;
			key = dx * dx + dy * dy + dz * dz + dw * dw;
		}
		// A NaN key would break the sort's ordering; such triangles count as infinitely far.
		keys[t] = std::isnan(key) ? INFINITY : key;
		order[t] = static_cast<unsigned short>(t);
	}
}

// The new order exists only as rewritten indices, so a primitive without them is left alone.
// Triangles with equal keys may change places, as std::sort is not stable.
void DIPrimitive::sortTriangles(const math::float3& eye, const math::float4x4& world, const math::float4x4* bones,
	int boneCount, SortBuffer& buffer, bool descending)
{
	const int n = m_indices / 3;
	if (n <= 0)
		return;
	// One entry array serves twice: n triangle numbers, then scratch space for the indices. 12
	// indices give n = 4, 16 entries and 4 keys.
	buffer.reset(n + m_indices, n);
	unsigned short* order = buffer.entries();
	unsigned short* scratch = order + n;
	float* keys = buffer.keys();
	getTriangleDistances(eye, world, bones, boneCount, order, keys, n);
	if (descending)
		std::sort(order, order + n, SortGreater(keys));
	else
		std::sort(order, order + n, SortLess(keys));
	reorderTriangles(order, scratch);
}

void DIPrimitive::sortBackToFront(const math::float3& eye, const math::float4x4& world, const math::float4x4* bones,
	int boneCount, SortBuffer& buffer)
{
	sortTriangles(eye, world, bones, boneCount, buffer, true);
}

void DIPrimitive::sortFrontToBack(const math::float3& eye, const math::float4x4& world, const math::float4x4* bones,
	int boneCount, SortBuffer& buffer)
{
	sortTriangles(eye, world, bones, boneCount, buffer, false);
}

// The eye is the box centre and no bones are passed, so the order follows the unskinned positions
// and does not depend on a camera.
void DIPrimitive::sortInsideOut(SortBuffer& buffer)
{
	sortTriangles(center(), math::float4x4(1.f), nullptr, 0, buffer, false);
}

void DIPrimitive::sortOutsideIn(SortBuffer& buffer)
{
	sortTriangles(center(), math::float4x4(1.f), nullptr, 0, buffer, true);
}

} // gr
