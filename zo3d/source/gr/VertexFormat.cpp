/*
 * Records which data a vertex carries and in what format, computes the vertex size, and converts
 * vertex elements between formats. The formats are packed as four-bit codes, two per byte, in
 * m_formats, and the add methods and vertexSize reach them through setDataFormat and
 * getDataFormat. Element conversion goes through a float4: getData unpacks, setData packs, and
 * copyData runs the pair over a strided array. Sizes and component counts come from one table
 * indexed by the format code.
 */
#include <gr/VertexFormat.h>
#include "HalfFloat.h"
#include <cstdint>
#include <cstring>

namespace gr
{

namespace
{

enum ComponentKind
{
	KIND_NONE,
	KIND_FLOAT,
	KIND_INT16,
	KIND_INT8,
	KIND_PACKED5,
	KIND_HALF
};

struct FormatInfo
{
	int dim;
	int bytes;
	ComponentKind kind;
};

// Component count, size in bytes and storage kind, in the order of the DataFormat values; entry 0
// stands in for invalid codes.
const FormatInfo FORMAT_INFO[VertexFormat::DF_SIZE] = {
	{0, 0, KIND_NONE},
	{1, 4, KIND_FLOAT},
	{1, 2, KIND_INT16},
	{1, 1, KIND_INT8},
	{2, 8, KIND_FLOAT},
	{2, 4, KIND_INT16},
	{2, 2, KIND_INT8},
	{3, 12, KIND_FLOAT},
	{3, 6, KIND_INT16},
	{3, 3, KIND_INT8},
	{4, 16, KIND_FLOAT},
	{4, 8, KIND_INT16},
	{4, 4, KIND_INT8},
	{4, 2, KIND_PACKED5},
	{2, 4, KIND_HALF},
	{3, 6, KIND_HALF},
	{4, 8, KIND_HALF},
};

const FormatInfo& info(VertexFormat::DataFormat df)
{
	const int i = int(df);
	return FORMAT_INFO[i > 0 && i < VertexFormat::DF_SIZE ? i : 0];
}

/** Truncation toward zero into 0..4294967295; NaN gives 0. */
uint32_t toUnsigned32(float v)
{
	if (!(v > 0.f))
		return 0;
	// As a float this constant rounds up to 4294967296, so whatever passes the test fits the
	// conversion below; converting a value out of range would be undefined.
	if (v >= 4294967295.f)
		return 0xFFFFFFFFu;
	return uint32_t(v);
}

/** Truncation toward zero, kept inside the int range; NaN gives 0. */
int32_t toSigned32(float v)
{
	if (v != v)
		return 0;
	if (v >= 2147483647.f)
		return 2147483647;
	// The smallest int is written as a difference because 2147483648 itself does not fit an int.
	if (v <= -2147483648.f)
		return -2147483647 - 1;
	return int32_t(v);
}

} // namespace

// An alignment of 1 means no padding.
VertexFormat::VertexFormat() : m_vertexAlign(1), m_alignEach(1)
{
	memset(m_formats, 0, sizeof(m_formats));
}

void VertexFormat::setDataFormat(DataType dt, DataFormat df)
{
	if (dt < 0 || dt >= DT_SIZE)
		return;
	// Even data types use the low half of their byte and odd ones the high half: type 3 goes to
	// byte 1, shifted by 4. The other half is preserved.
	const int shift = (dt & 1) * 4;
	unsigned char& slot = m_formats[dt / 2];
	slot = static_cast<unsigned char>((slot & ~(0xF << shift)) | ((int(df) & 0xF) << shift));
}

VertexFormat::DataFormat VertexFormat::getDataFormat(DataType dt) const
{
	if (dt < 0 || dt >= DT_SIZE)
		return DF_NONE;
	return static_cast<DataFormat>((m_formats[dt / 2] >> ((dt & 1) * 4)) & 0xF);
}

void VertexFormat::addPosition(DataFormat df)
{
	setDataFormat(DT_POSITION, df);
}

void VertexFormat::addTransformedPosition(DataFormat df)
{
	setDataFormat(DT_POSITIONT, df);
}

void VertexFormat::addDiffuse(DataFormat df)
{
	setDataFormat(DT_DIFFUSE, df);
}

void VertexFormat::addTextureCoordinate(DataFormat df)
{
	// Takes the first free of the four texture slots, so the order of calls decides the numbering.
	// With all four in use the call has no effect.
	for (int dt = DT_TEX0; dt <= DT_TEX3; ++dt)
	{
		if (getDataFormat(DataType(dt)) == DF_NONE)
		{
			setDataFormat(DataType(dt), df);
			return;
		}
	}
}

// The value must be a power of two that fits a byte, because the sizes are rounded with a bit
// mask.
void VertexFormat::setAlignEach(int align)
{
	m_alignEach = static_cast<unsigned char>(align);
}

int VertexFormat::vertexSize() const
{
	int size = 0;
	for (int dt = 0; dt < DT_SIZE; ++dt)
	{
		const DataFormat df = getDataFormat(DataType(dt));
		if (df != DF_NONE)
			size += getDataSizeAligned(df, m_alignEach);
	}
	// Elements are padded one by one above, then the total is rounded up to the vertex alignment.
	return (size + m_vertexAlign - 1) & -int(m_vertexAlign);
}

// The alignment settings take no part, so equal formats can still have different vertex sizes.
bool VertexFormat::operator==(const VertexFormat& other) const
{
	return memcmp(m_formats, other.m_formats, sizeof(m_formats)) == 0;
}

int VertexFormat::getDataSize(DataFormat df)
{
	return info(df).bytes;
}

int VertexFormat::getDataSizeAligned(DataFormat df, int align)
{
	if (df == DF_NONE)
		return 0;
	// Rounds up to a multiple of align: 6 bytes aligned to 4 give (6 + 3) & -4 = 8.
	return (getDataSize(df) + align - 1) & -align;
}

int VertexFormat::getDataDim(DataFormat df)
{
	return info(df).dim;
}

void VertexFormat::getData(DataFormat df, const void* src, math::float4* out)
{
	const FormatInfo& fi = info(df);
	// Without a format *out keeps its old value; otherwise components the format lacks are set to
	// 0.
	if (fi.kind == KIND_NONE)
		return;
	const unsigned char* p = static_cast<const unsigned char*>(src);
	float v[4] = {0.f, 0.f, 0.f, 0.f};
	switch (fi.kind)
	{
	case KIND_FLOAT:
		memcpy(v, p, size_t(fi.dim) * 4);
		break;
	case KIND_INT16:
		for (int i = 0; i < fi.dim; ++i)
		{
			int16_t s;
			memcpy(&s, p + 2 * i, 2);
			v[i] = float(s);
		}
		break;
	case KIND_INT8:
		for (int i = 0; i < fi.dim; ++i)
			v[i] = float(int8_t(p[i]));
		break;
	case KIND_PACKED5:
	{
		// Three five-bit fields from the lowest bit up, then a single bit for the fourth
		// component.
		const unsigned word = unsigned(p[0]) | unsigned(p[1]) << 8;
		v[0] = float(word & 31u);
		v[1] = float((word >> 5) & 31u);
		v[2] = float((word >> 10) & 31u);
		v[3] = float((word >> 15) & 1u);
		break;
	}
	case KIND_HALF:
		for (int i = 0; i < fi.dim; ++i)
		{
			uint16_t h;
			memcpy(&h, p + 2 * i, 2);
			v[i] = halfToFloat(h);
		}
		break;
	case KIND_NONE:
		break;
	}
	*out = math::float4(v[0], v[1], v[2], v[3]);
}

void VertexFormat::setData(DataFormat df, void* dst, const math::float4& value)
{
	const FormatInfo& fi = info(df);
	unsigned char* p = static_cast<unsigned char*>(dst);
	const float v[4] = {value.x, value.y, value.z, value.w};
	switch (fi.kind)
	{
	case KIND_FLOAT:
		memcpy(p, v, size_t(fi.dim) * 4);
		break;
	case KIND_INT16:
		for (int i = 0; i < fi.dim; ++i)
		{
			// Fractions are dropped, so 12.7 is stored as 12.
			const uint16_t s = uint16_t(toUnsigned32(v[i]));
			memcpy(p + 2 * i, &s, 2);
		}
		break;
	case KIND_INT8:
		for (int i = 0; i < fi.dim; ++i)
			p[i] = uint8_t(toUnsigned32(v[i]));
		break;
	case KIND_PACKED5:
	{
		unsigned word = (unsigned(toSigned32(v[0])) & 31u) | (unsigned(toSigned32(v[1])) & 31u) << 5 |
			(unsigned(toSigned32(v[2])) & 31u) << 10;
		// The top bit is set by a value that is nonzero after truncation: 1 sets it, 0.5 does not.
		if (toSigned32(v[3]) != 0)
			word |= 0x8000u;
		p[0] = uint8_t(word);
		p[1] = uint8_t(word >> 8);
		break;
	}
	case KIND_HALF:
		for (int i = 0; i < fi.dim; ++i)
		{
			const uint16_t h = floatToHalf(v[i]);
			memcpy(p + 2 * i, &h, 2);
		}
		break;
	case KIND_NONE:
		break;
	}
}

// Pitches are the byte distances between elements, so data can be copied into or out of
// interleaved vertices. The ranges must not overlap.
void VertexFormat::copyData(void* dst, int dstPitch, DataFormat dstFormat, const void* src, int srcPitch,
	DataFormat srcFormat, int count)
{
	if (count <= 0)
		return;
	unsigned char* d = static_cast<unsigned char*>(dst);
	const unsigned char* s = static_cast<const unsigned char*>(src);
	if (dstFormat == srcFormat)
	{
		const int size = getDataSize(dstFormat);
		if (size == 0)
			return;
		// Tightly packed on both sides, the array is one block and a single copy will do.
		if (dstPitch == size && srcPitch == size)
		{
			memcpy(d, s, size_t(count) * size_t(size));
			return;
		}
		for (int i = 0; i < count; ++i, d += dstPitch, s += srcPitch)
			memcpy(d, s, size_t(size));
		return;
	}
	for (int i = 0; i < count; ++i, d += dstPitch, s += srcPitch)
	{
		// Starts from zeros because getData writes nothing for a source without a format.
		math::float4 v(0.f, 0.f, 0.f, 0.f);
		getData(srcFormat, s, &v);
		setData(dstFormat, d, v);
	}
}

} // gr
