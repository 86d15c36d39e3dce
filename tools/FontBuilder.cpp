/*
 * Turns a font description into a glyph picture and a font chunk file. The text is parsed into a
 * Description, whose font is opened through Face and drawn one character at a time into a separate
 * cell. The cells are then packed into one sheet, and their places become the glyph records.
 * Codes, cells and packed places are parallel lists, so they must keep the same order.
 */
#include <FontBuilder.h>
#include <ChunkWriter.h>
#include <Files.h>
#include <PngImage.h>
#include <RectPacker.h>
#include <SourceText.h>
#include <lang/Character.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <set>
#include <vector>

namespace datatool
{

namespace
{

struct Description
{
	std::string font;
	// Zero means that no size was given; readDescription refuses it at the end.
	int size = 0;
	// The set drops duplicates from overlapping ranges and keeps the codes ascending, which is
	// also the order of the glyph records.
	std::set<unsigned> characters;
	unsigned colour = 0xFFFFFFFFu;
	bool hasShadow = false;
	unsigned shadow = 0xFF000000u;
	int tracking = 0;
	int leading = 0;
	std::string image;
};

/** A code point: decimal, or hexadecimal after "0x" or "U+". */
unsigned codePoint(const SourceText& text, const SourceText::Line& line, const std::string& word)
{
	const bool hex = word.size() > 2 && (word.compare(0, 2, "0x") == 0 || word.compare(0, 2, "U+") == 0);
	unsigned long value = 0;
	// Eight characters at most keep the value far from overflow. An empty word is refused here,
	// which also catches half-open ranges such as "32-".
	bool valid = !word.empty() && word.size() <= 8;
	for (size_t i = hex ? 2 : 0; valid && i < word.size(); ++i)
	{
		const int digit = hex ? lang::Character::hexDigitValue(word[i]) :
			(lang::Character::isDigit(word[i]) ? word[i] - '0' : -1);
		valid = digit >= 0;
		// "0x41" gives 4 * 16 + 1 = 65. After a bad digit the value is meaningless, but the loop
		// stops and the check below refuses it.
		value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
	}
	// The font chunk keeps 16-bit codes, the UTF-16 units the engine draws.
	if (!valid || value > 0xFFFF || (value >= 0xD800 && value <= 0xDFFF))
		text.fail(line, "\"" + word + "\" is no character code from 0 to 0xFFFF");
	return static_cast<unsigned>(value);
}

void addCharacters(const SourceText& text, const SourceText::Line& line, const std::string& word,
	std::set<unsigned>* characters)
{
	const size_t dash = word.find('-');
	const unsigned first = codePoint(text, line, word.substr(0, dash));
	const unsigned last = dash == std::string::npos ? first : codePoint(text, line, word.substr(dash + 1));
	if (last < first)
		text.fail(line, "range \"" + word + "\" runs backwards");
	// Both ends are included: "32-126" adds 95 codes.
	for (unsigned c = first; c <= last; ++c)
		characters->insert(c);
}

Description readDescription(const SourceText& text, const std::string& outPath)
{
	Description d;
	for (const SourceText::Line& line : text.lines())
	{
		const std::vector<std::string> words = SourceText::words(line);
		// Relies on text.lines() giving only lines with at least one word.
		const std::string& key = words[0];
		if (key == "characters" && words.size() >= 2)
		{
			// Several "characters" lines add up, while for the other keys the last line wins.
			for (size_t i = 1; i < words.size(); ++i)
				addCharacters(text, line, words[i], &d.characters);
			continue;
		}
		if (words.size() != 2)
			text.fail(line, "expected a key and one value");
		const std::string& value = words[1];
		if (key == "font")
			d.font = value;
		else if (key == "size")
			d.size = text.number(line, value, 4, 256, "size");
		else if (key == "colour")
			d.colour = text.colour(line, value);
		else if (key == "shadow")
		{
			d.shadow = text.colour(line, value);
			d.hasShadow = true;
		}
		else if (key == "tracking")
			d.tracking = text.number(line, value, -100, 100, "tracking");
		else if (key == "leading")
			d.leading = text.number(line, value, -100, 100, "leading");
		else if (key == "image")
			d.image = text.plainFileName(line, value);
		else
			text.fail(line, "unknown key \"" + key + "\"");
	}
	if (d.font.empty() || d.size == 0 || d.characters.empty())
		lang::throwError<lang::Exception>(lang::Format("{0}: \"font\", \"size\" and \"characters\" are required",
			text.path().c_str()));
	if (d.image.empty())
	{
		// Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the
		// name. "out/big.fnt" gives "big.png", and a name without a dot keeps all its letters.
		const std::string name = outPath.substr(outPath.rfind('/') + 1);
		d.image = name.substr(0, name.rfind('.')) + ".png";
	}
	return d;
}

/** Puts colour with the coverage as alpha over what the picture holds. */
void blend(PngImage* image, int x, int y, unsigned colour, int coverage)
{
	// Besides saving work, this keeps alpha at 1 or more, so the division below cannot be by zero.
	if (coverage <= 0)
		return;
	const uint32_t under = image->pixel(x, y);
	const int underAlpha = static_cast<int>(under >> 24);
	// The colour's own alpha byte plays no part. White at coverage 128 over opaque black gives
	// alpha 128 + 255 * 127 / 255 = 255 and channels of 255 * 128 / 255 = 128.
	const int alpha = coverage + underAlpha * (255 - coverage) / 255;
	uint32_t result = static_cast<uint32_t>(alpha) << 24;
	for (int shift = 0; shift <= 16; shift += 8)
	{
		const int top = static_cast<int>(colour >> shift & 0xFF);
		const int bottom = static_cast<int>(under >> shift & 0xFF);
		const int mixed = (top * coverage + bottom * underAlpha * (255 - coverage) / 255) / alpha;
		result |= static_cast<uint32_t>(std::min(mixed, 255)) << shift;
	}
	image->setPixel(x, y, result);
}

/** Owns the FreeType library and face. */
class Face
{
public:
	Face(const std::string& path, int size) :
		m_library(nullptr),
		m_face(nullptr)
	{
		if (FT_Init_FreeType(&m_library) != 0)
			lang::throwError<lang::Exception>(lang::Format("FreeType cannot start"));
		if (FT_New_Face(m_library, path.c_str(), 0, &m_face) != 0)
		{
			// The destructor does not run when a constructor throws, so each failure must release
			// what was opened before it.
			FT_Done_FreeType(m_library);
			lang::throwError<lang::Exception>(lang::Format("Failed to read font {0}", path.c_str()));
		}
		if (FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(size)) != 0)
		{
			FT_Done_Face(m_face);
			FT_Done_FreeType(m_library);
			lang::throwError<lang::Exception>(lang::Format("Font {0} has no size {1}", path.c_str(), size));
		}
	}

	~Face()
	{
		// The face belongs to the library and has to go first.
		FT_Done_Face(m_face);
		FT_Done_FreeType(m_library);
	}

	FT_Face get() const { return m_face; }

private:
	FT_Library m_library;
	FT_Face m_face;

	// A copy would release the same handles a second time.
	Face(const Face&) = delete;
	Face& operator=(const Face&) = delete;
};

} // namespace

void FontBuilder::build(const std::string& descriptionPath, const std::string& fontFolder, const std::string& outPath)
{
	const SourceText text(descriptionPath);
	const Description d = readDescription(text, outPath);
	const Face face(Files::join(fontFolder, d.font), d.size);
	FT_Face f = face.get();

	const int shadow = d.hasShadow ? 1 : 0;
	// FreeType measures in 64ths of a pixel. Adding 63 rounds up, so 18.5 pixels (1184) give 19;
	// the descender is negative below the baseline, hence the sign change.
	const int ascender = static_cast<int>((f->size->metrics.ascender + 63) >> 6);
	const int descender = static_cast<int>((-f->size->metrics.descender + 63) >> 6);
	const int cellHeight = ascender + descender + shadow;

	std::vector<unsigned> codes;
	std::vector<PngImage> cells;
	for (unsigned code : d.characters)
	{
		// Index 0 is FreeType's mark for a character the font does not have.
		if (FT_Get_Char_Index(f, code) == 0)
			continue;
		if (FT_Load_Char(f, code, FT_LOAD_RENDER) != 0)
			lang::throwError<lang::Exception>(lang::Format("Font {0} cannot draw character {1}", d.font.c_str(),
				static_cast<int>(code)));
		const FT_GlyphSlot glyph = f->glyph;
		// Rounded to the nearest pixel: 11.5 pixels are 736, and (736 + 32) >> 6 is 12.
		const int advance = static_cast<int>((glyph->advance.x + 32) >> 6);
		// A shadow adds one column. The minimum of 1 is for characters with no advance, as
		// PngImage refuses an empty size.
		PngImage cell(std::max(advance + shadow, 1), cellHeight);
		const FT_Bitmap& bitmap = glyph->bitmap;
		// Blank characters such as the space have no rows, so their format does not matter. A
		// negative pitch would mean rows stored bottom first, which the loop below cannot read.
		if (bitmap.rows > 0 && (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < 0))
			lang::throwError<lang::Exception>(lang::Format("Font {0} does not draw in grey levels", d.font.c_str()));
		// The shadow pass comes first so that the glyph covers it; the pass number is also the
		// shadow's offset in pixels.
		for (int pass = shadow; pass >= 0; --pass)
		{
			const unsigned colour = pass ? d.shadow : d.colour;
			for (unsigned row = 0; row < bitmap.rows; ++row)
			{
				for (unsigned column = 0; column < bitmap.width; ++column)
				{
					// Ink outside the box is cut: the engine draws each glyph inside its box.
					const int x = glyph->bitmap_left + static_cast<int>(column) + pass;
					// bitmap_top counts up from the baseline: with ascender 19 and a top of 14,
					// the first row lands at y 5, or 6 for the shadow.
					const int y = ascender - glyph->bitmap_top + static_cast<int>(row) + pass;
					if (x < 0 || y < 0 || x >= cell.width() || y >= cell.height())
						continue;
					blend(&cell, x, y, colour, bitmap.buffer[static_cast<int>(row) * bitmap.pitch + column]);
				}
			}
		}
		codes.push_back(code);
		cells.push_back(cell);
	}
	if (codes.empty())
		lang::throwError<lang::Exception>(lang::Format("Font {0} has none of the characters of {1}",
			d.font.c_str(), descriptionPath.c_str()));

	std::vector<RectPacker::Size> sizes;
	for (const PngImage& cell : cells)
		sizes.push_back(RectPacker::Size{cell.width(), cell.height()});
	const RectPacker packer(sizes);
	PngImage sheet(packer.width(), packer.height());
	std::vector<chunk::GlyphRecord> glyphs;
	for (size_t i = 0; i < cells.size(); ++i)
	{
		const RectPacker::Place& at = packer.places()[i];
		sheet.paste(cells[i], at.x, at.y);
		glyphs.push_back(chunk::GlyphRecord{codes[i], at.x, at.y, cells[i].width(), cells[i].height(), ascender});
	}

	// The picture goes first, so if it cannot be written, the font file that names it is not
	// replaced.
	sheet.write(Files::join(Files::folderOf(outPath), d.image));
	Files::write(outPath, chunk::fontFile(d.image, d.leading, d.tracking, glyphs));
}

} // datatool
