#ifndef GR_VERTEXFORMAT_H
#define GR_VERTEXFORMAT_H

#include <math/float4.h>

namespace gr
{

/**
 * Which attributes a vertex has and how each is stored, packed into a few bytes
 * that are copied and compared by value; plus the conversions between stored
 * components and math::float4 that every vertex read and write goes through.
 */
class VertexFormat
{
public:
	/** The vertex attributes. */
	enum DataType : int
	{
		DT_POSITION = 0,
		DT_POSITIONT = 1,
		DT_BONEWEIGHTS = 2,
		DT_BONEINDICES = 3,
		DT_NORMAL = 4,
		DT_DIFFUSE = 5,
		DT_SPECULAR = 6,
		DT_TEX0 = 7,
		DT_TEX1 = 8,
		DT_TEX2 = 9,
		DT_TEX3 = 10,
		DT_TANGENT = 11,
		DT_SIZE = 12
	};

	/**
	 * How one attribute is stored: S scalar, V2..V4 vectors; 32 float, 16 and 8
	 * signed integers (not normalised), 16F half floats. DF_V4_5 is one 16-bit word
	 * of three unsigned 5-bit fields and a 1-bit w.
	 */
	enum DataFormat : int
	{
		DF_NONE = 0,
		DF_S_32 = 1,
		DF_S_16 = 2,
		DF_S_8 = 3,
		DF_V2_32 = 4,
		DF_V2_16 = 5,
		DF_V2_8 = 6,
		DF_V3_32 = 7,
		DF_V3_16 = 8,
		DF_V3_8 = 9,
		DF_V4_32 = 10,
		DF_V4_16 = 11,
		/** Colours use it as four unsigned bytes. */
		DF_V4_8 = 12,
		DF_V4_5 = 13,
		DF_V2_16F = 14,
		DF_V3_16F = 15,
		/** Can be named in the conversions but not stored in a format (slots hold 0 to 15). */
		DF_V4_16F = 16,
		DF_SIZE = 17
	};

	/** No attributes, both alignments 1. */
	VertexFormat();

	void addPosition(DataFormat df);
	void addTransformedPosition(DataFormat df);
	void addDiffuse(DataFormat df);

	/** Takes the first free texture-coordinate set; does nothing when all four are used. */
	void addTextureCoordinate(DataFormat df);

	/** Sets any attribute's format (DF_NONE removes it). */
	void setDataFormat(DataType dt, DataFormat df);

	DataFormat getDataFormat(DataType dt) const;

	/** Every attribute's size is rounded up to a multiple of this (a power of two). */
	void setAlignEach(int align);
	int alignEach() const { return m_alignEach; }

	/** Bytes of one vertex: the attributes' aligned sizes, rounded up to the vertex alignment. */
	int vertexSize() const;

	/** True when the attributes match; the alignments are not compared. */
	bool operator==(const VertexFormat& other) const;
	bool operator!=(const VertexFormat& other) const { return !(*this == other); }

	/** Bytes of one stored element; 0 for DF_NONE and unknown values. */
	static int getDataSize(DataFormat df);

	/** getDataSize rounded up to a multiple of align (a power of two); 0 for DF_NONE. */
	static int getDataSizeAligned(DataFormat df, int align);

	/** Components of one element; 0 for DF_NONE and unknown values. */
	static int getDataDim(DataFormat df);

	/** Reads one element; missing components become 0. Unknown formats leave out unwritten. */
	static void getData(DataFormat df, const void* src, math::float4* out);

	/**
	 * Writes one element. Integer components are truncated to unsigned 32 bits
	 * (negative and NaN give 0) and their low bits stored.
	 */
	static void setData(DataFormat df, void* dst, const math::float4& value);

	/** Copies count elements, converting through math::float4 when the formats differ. */
	static void copyData(void* dst, int dstPitch, DataFormat dstFormat, const void* src, int srcPitch,
		DataFormat srcFormat, int count);

private:
	/** Two 4-bit slots a byte: even attribute in the low nibble, odd in the high. */
	unsigned char m_formats[DT_SIZE / 2];
	unsigned char m_vertexAlign;
	unsigned char m_alignEach;
};

} // gr

#endif
