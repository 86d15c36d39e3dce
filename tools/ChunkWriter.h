#ifndef DATATOOL_CHUNKWRITER_H
#define DATATOOL_CHUNKWRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace datatool
{

/**
 * Writers of the engine's chunk data files: the ZO3D container with SPRT,
 * FONT, COMP and TEXT (LDAT, LIDS, TXGP) chunks, and the older headerless
 * sheet, font and text layouts. Every number is big-endian. The data tool
 * writes the game's files with them; the payload builders return bytes, so a
 * test can also lay out a damaged variant (a lying size, a cut-off record)
 * around them. Callers keep counts and texts within the s16 fields.
 */
namespace chunk
{

/** Big-endian field writer. */
class Bytes
{
public:
	Bytes& u8(int v);
	Bytes& s16(int v);
	Bytes& s32(int64_t v);
	/** Four letters, first letter first. */
	Bytes& tag(const char* letters);
	/** s16 byte count, then the UTF-8 bytes. */
	Bytes& utf(const std::string& text);
	Bytes& raw(const std::string& bytes);

	const std::string& str() const { return m_bytes; }
	int size() const { return static_cast<int>(m_bytes.size()); }

private:
	std::string m_bytes;
};

struct SpriteRecord
{
	std::string name;
	int x, y, width, height, pivotX, pivotY;
};

struct GlyphRecord
{
	unsigned code;
	int x, y, width, height, baseline;
};

struct PlacedSprite
{
	std::string sprite;
	int x, y;
};

struct CompoRecord
{
	std::string name;
	std::vector<PlacedSprite> parts;
};

/** One language's texts, in the order of the identifiers. */
struct Language
{
	std::string code;
	std::vector<std::string> texts;
};

/** Stands for "write the true size" where a size or length may be faked. */
const int64_t TRUE_SIZE = INT64_MIN;

/** Builds a container file chunk by chunk. */
class ChunkFile
{
public:
	/** A chunk whose size field is claimedSize, the payload's true size unless given. */
	ChunkFile& chunk(const char* tag, const std::string& payload, int64_t claimedSize = TRUE_SIZE);

	/** The file: magic, length field (the true length unless given), chunks. */
	std::string bytes(int64_t claimedLength = TRUE_SIZE) const;

private:
	std::string m_chunks;
};

/** SPRT payload: version, image name, count, records. */
std::string spritePayload(const std::string& image, const std::vector<SpriteRecord>& sprites, int version = 1);
/** The headerless sheet: the SPRT payload without its version. */
std::string headerlessSheet(const std::string& image, const std::vector<SpriteRecord>& sprites);
/** A sheet file with one SPRT chunk. */
std::string sheetFile(const std::string& image, const std::vector<SpriteRecord>& sprites);

/** FONT payload: version, image name, leading, tracking, count, 12-byte glyph records. */
std::string fontPayload(const std::string& image, int leading, int tracking, const std::vector<GlyphRecord>& glyphs,
	int version = 1);
std::string headerlessFont(const std::string& image, int leading, int tracking, const std::vector<GlyphRecord>& glyphs);
std::string fontFile(const std::string& image, int leading, int tracking, const std::vector<GlyphRecord>& glyphs);

/** COMP payload: version, count, composite records. */
std::string compoPayload(const std::vector<CompoRecord>& compos, int version = 1);
std::string compoFile(const std::vector<CompoRecord>& compos);

/** One sub-chunk of TEXT (same 8-byte header as a chunk). */
std::string subChunk(const char* tag, const std::string& payload);
std::string ldat(const std::vector<std::string>& codes);
std::string lids(const std::vector<std::string>& ids);
std::string txgp(const std::vector<std::string>& texts);
/** TEXT payload: version 1, then LDAT, LIDS and one TXGP per language. */
std::string textPayload(const std::vector<std::string>& ids, const std::vector<Language>& languages);
std::string textFile(const std::vector<std::string>& ids, const std::vector<Language>& languages);

/**
 * The older headerless text layout: a byte, the code block's length, the
 * codes, the ids, one offset per language, then each language's texts.
 */
std::string headerlessText(const std::vector<std::string>& ids, const std::vector<Language>& languages);

} // chunk

} // datatool

#endif
