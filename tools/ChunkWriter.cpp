/*
 * Lays out sprite, font, composite and text data as byte strings. The writers of Bytes append to
 * one string and return the object, so a chain of calls reads in file order. Payload builders fill
 * a Bytes, and the container functions pass the result through ChunkFile, which adds tags and
 * sizes. The versioned and headerless forms of sheets and fonts share their record writers, so a
 * changed field changes both.
 */
#include <ChunkWriter.h>
#include <stdexcept>

namespace datatool
{

namespace chunk
{

Bytes& Bytes::u8(int v)
{
	m_bytes += static_cast<char>(v & 0xFF);
	return *this;
}

Bytes& Bytes::s16(int v)
{
	// Bits above the low 16 are dropped: 0x1234 gives 12 34, -2 gives FF FE, and 65537 would be
	// written as 1.
	return u8(v >> 8).u8(v);
}

Bytes& Bytes::s32(int64_t v)
{
	// Keeps the low 32 bits of either sign, so a claimed size of -1 becomes FF FF FF FF.
	const uint32_t u = static_cast<uint32_t>(v);
	return u8(static_cast<int>(u >> 24)).u8(static_cast<int>(u >> 16)).u8(static_cast<int>(u >> 8)).u8(static_cast<int>(u));
}

Bytes& Bytes::tag(const char* letters)
{
	// Checked first because the append below reads exactly four bytes, which would run past a
	// shorter literal.
	if (std::string(letters).size() != 4)
		throw std::invalid_argument("a tag has four letters");
	m_bytes.append(letters, 4);
	return *this;
}

Bytes& Bytes::utf(const std::string& text)
{
	s16(static_cast<int>(text.size()));
	m_bytes += text;
	return *this;
}

Bytes& Bytes::raw(const std::string& bytes)
{
	m_bytes += bytes;
	return *this;
}

ChunkFile& ChunkFile::chunk(const char* tag, const std::string& payload, int64_t claimedSize)
{
	Bytes b;
	// The payload goes in whole whatever size is claimed, so a false size alters the size field
	// alone.
	b.tag(tag).s32(claimedSize == TRUE_SIZE ? static_cast<int64_t>(payload.size()) : claimedSize).raw(payload);
	m_chunks += b.str();
	return *this;
}

std::string ChunkFile::bytes(int64_t claimedLength) const
{
	Bytes b;
	// The length leaves out the 8 bytes of magic and length: one chunk with a 10-byte payload
	// gives 18.
	b.tag("ZO3D").s32(claimedLength == TRUE_SIZE ? static_cast<int64_t>(m_chunks.size()) : claimedLength).raw(m_chunks);
	return b.str();
}

namespace
{

void spriteRecords(Bytes& b, const std::vector<SpriteRecord>& sprites)
{
	b.s16(static_cast<int>(sprites.size()));
	for (const SpriteRecord& s : sprites)
		b.utf(s.name).s16(s.x).s16(s.y).s16(s.width).s16(s.height).s16(s.pivotX).s16(s.pivotY);
}

void fontFields(Bytes& b, int leading, int tracking, const std::vector<GlyphRecord>& glyphs)
{
	b.s16(leading).s16(tracking).s16(static_cast<int>(glyphs.size()));
	for (const GlyphRecord& g : glyphs)
		b.s16(static_cast<int>(g.code)).s16(g.x).s16(g.y).s16(g.width).s16(g.height).s16(g.baseline);
}

// Writes no count. ldat and lids put one in front, but txgp does not, so its texts pair with the
// identifiers by position alone.
void strings(Bytes& b, const std::vector<std::string>& items)
{
	for (const std::string& s : items)
		b.utf(s);
}

} // namespace

std::string spritePayload(const std::string& image, const std::vector<SpriteRecord>& sprites, int version)
{
	Bytes b;
	b.s16(version).utf(image);
	spriteRecords(b, sprites);
	return b.str();
}

std::string headerlessSheet(const std::string& image, const std::vector<SpriteRecord>& sprites)
{
	Bytes b;
	b.utf(image);
	spriteRecords(b, sprites);
	return b.str();
}

std::string sheetFile(const std::string& image, const std::vector<SpriteRecord>& sprites)
{
	return ChunkFile().chunk("SPRT", spritePayload(image, sprites)).bytes();
}

std::string fontPayload(const std::string& image, int leading, int tracking, const std::vector<GlyphRecord>& glyphs,
	int version)
{
	Bytes b;
	b.s16(version).utf(image);
	fontFields(b, leading, tracking, glyphs);
	return b.str();
}

std::string headerlessFont(const std::string& image, int leading, int tracking, const std::vector<GlyphRecord>& glyphs)
{
	Bytes b;
	b.utf(image);
	fontFields(b, leading, tracking, glyphs);
	return b.str();
}

std::string fontFile(const std::string& image, int leading, int tracking, const std::vector<GlyphRecord>& glyphs)
{
	return ChunkFile().chunk("FONT", fontPayload(image, leading, tracking, glyphs)).bytes();
}

std::string compoPayload(const std::vector<CompoRecord>& compos, int version)
{
	Bytes b;
	b.s16(version).s16(static_cast<int>(compos.size()));
	for (const CompoRecord& c : compos)
	{
		b.utf(c.name).s16(static_cast<int>(c.parts.size()));
		for (const PlacedSprite& p : c.parts)
			b.utf(p.sprite).s16(p.x).s16(p.y);
	}
	return b.str();
}

std::string compoFile(const std::vector<CompoRecord>& compos)
{
	return ChunkFile().chunk("COMP", compoPayload(compos)).bytes();
}

std::string subChunk(const char* tag, const std::string& payload)
{
	Bytes b;
	b.tag(tag).s32(static_cast<int64_t>(payload.size())).raw(payload);
	return b.str();
}

std::string ldat(const std::vector<std::string>& codes)
{
	Bytes b;
	b.s16(static_cast<int>(codes.size()));
	strings(b, codes);
	return subChunk("LDAT", b.str());
}

std::string lids(const std::vector<std::string>& ids)
{
	Bytes b;
	b.s16(static_cast<int>(ids.size()));
	strings(b, ids);
	return subChunk("LIDS", b.str());
}

std::string txgp(const std::vector<std::string>& texts)
{
	Bytes b;
	strings(b, texts);
	return subChunk("TXGP", b.str());
}

std::string textPayload(const std::vector<std::string>& ids, const std::vector<Language>& languages)
{
	std::vector<std::string> codes;
	for (const Language& l : languages)
		codes.push_back(l.code);
	Bytes b;
	b.s16(1).raw(ldat(codes)).raw(lids(ids));
	// Must follow the order of the LDAT codes, since a TXGP chunk does not name its language.
	for (const Language& l : languages)
		b.raw(txgp(l.texts));
	return b.str();
}

std::string textFile(const std::vector<std::string>& ids, const std::vector<Language>& languages)
{
	return ChunkFile().chunk("TEXT", textPayload(ids, languages)).bytes();
}

std::string headerlessText(const std::vector<std::string>& ids, const std::vector<Language>& languages)
{
	Bytes codes;
	codes.u8(static_cast<int>(languages.size()));
	for (const Language& l : languages)
		codes.utf(l.code);

	// The blocks are built before anything is laid out, because the offsets need their sizes.
	std::vector<std::string> blocks;
	for (const Language& l : languages)
	{
		Bytes t;
		strings(t, l.texts);
		blocks.push_back(t.str());
	}

	Bytes b;
	// The code block's length includes its count byte: "en" and "de" take 1 + 4 + 4 = 9 bytes.
	b.u8(0).s32(codes.size()).raw(codes.str()).s16(static_cast<int>(ids.size()));
	strings(b, ids);
	// Entry i counts the bytes from the end of entry i to language i's texts:
	// the entries after it, then the blocks of the languages before it.
	const int n = static_cast<int>(languages.size());
	int before = 0;
	for (int i = 0; i < n; ++i)
	{
		// With three languages and blocks of 10, 20 and 5 bytes, the entries are 8 + 0 = 8, 4 + 10
		// = 14 and 0 + 30 = 30.
		b.s32(4 * (n - 1 - i) + before);
		before += static_cast<int>(blocks[static_cast<size_t>(i)].size());
	}
	for (const std::string& block : blocks)
		b.raw(block);
	return b.str();
}

} // chunk

} // datatool
