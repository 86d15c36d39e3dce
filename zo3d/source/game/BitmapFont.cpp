#include <game/BitmapFont.h>
#include "ChunkReader.h"
#include "ImageLoader.h"
#include <lang/TempBuffer.h>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace game
{

namespace
{

/** A text as UTF-16 code units; at most one unit per byte of UTF-8. */
class Units
{
public:
	explicit Units(const lang::String& text) :
		m_buf(text.length() + 1),
		m_count(text.getUTF16(reinterpret_cast<short*>(m_buf.begin()), text.length() + 1))
	{
	}

	const unsigned short* data() const { return m_buf.begin(); }
	int count() const { return m_count; }

	/**
	 * Cuts count so that the range from first ends inside the text. The sum
	 * is taken in 64 bits: callers pass 2147483647 for "to the end".
	 */
	int cut(int first, int count) const
	{
		if (first < 0 || count <= 0)
			return 0;
		const int limit = m_count > first ? m_count : first;
		if (static_cast<int64_t>(first) + count > limit)
			count = limit - first;
		return count;
	}

private:
	lang::TempBuffer<unsigned short> m_buf;
	int m_count;
};

} // namespace

BitmapFont::BitmapFont(gr::Context* context, const lang::String& fileName) :
	m_tracking(0),
	m_maxAscending(0),
	m_maxDescending(0),
	m_leading(0)
{
	ChunkReader reader(fileName);
	if (!reader.readContainer(ChunkReader::LENGTH_UNSIGNED))
	{
		readPayload(context, reader);
		return;
	}
	while (reader.findChunk(ChunkReader::TAG_FONT))
	{
		if (reader.in().readShort() != 1)
			continue;
		readPayload(context, reader);
	}
}

BitmapFont::~BitmapFont()
{
}

void BitmapFont::readPayload(gr::Context* context, ChunkReader& reader)
{
	io::DataInputStream& in = reader.in();
	const lang::String imageName = in.readUTF();
	lang::Ptr<SpriteSheet> sheet = new SpriteSheet(loadImage(context, reader.fileName(), imageName));

	// A later FONT chunk replaces the whole font: glyphs of an earlier chunk
	// would otherwise point into the sheet released here.
	m_glyphs.clear();
	m_maxAscending = 0;
	m_maxDescending = 0;
	m_sheet = sheet;

	m_leading = in.readShort();
	m_tracking = in.readShort();
	const int count = in.readShort();
	for (int i = 0; i < count; ++i)
	{
		const unsigned short code = static_cast<unsigned short>(in.readShort());
		const int x = in.readShort();
		const int y = in.readShort();
		const int width = in.readShort();
		const int height = in.readShort();
		const int baseline = in.readShort();
		if (baseline > m_maxAscending)
			m_maxAscending = baseline;
		if (height - baseline > m_maxDescending)
			m_maxDescending = height - baseline;
		char name[8];
		snprintf(name, sizeof(name), "%u", static_cast<unsigned>(code));
		m_glyphs[code] = m_sheet->createSprite(name, x, y, width, height, 0, baseline);
	}
}

int BitmapFont::rangeWidth(const unsigned short* units, int first, int count) const
{
	if (count <= 0)
		return 0;
	// Glyph widths and tracking come from the font file: a long text in a
	// font with huge values would overflow an int, so the sum is taken in 64
	// bits and held to the int range.
	int64_t width = static_cast<int64_t>(m_tracking) * (count - 1);
	for (int i = first; i < first + count; ++i)
	{
		const Sprite* glyph = m_glyphs.get(units[i]);
		if (glyph)
			width += glyph->getWidth();
	}
	if (width > INT_MAX)
		return INT_MAX;
	if (width < INT_MIN)
		return INT_MIN;
	return static_cast<int>(width);
}

int BitmapFont::getStringWidth(const lang::String& text, int first, int count) const
{
	if (text.length() == 0)
		return 0;
	const Units units(text);
	return rangeWidth(units.data(), first, units.cut(first, count));
}

void BitmapFont::drawString(gr::Context* context, const lang::String& text, float x, float y, Anchor anchor) const
{
	drawString(context, text, 0, 2147483647, x, y, anchor);
}

void BitmapFont::drawString(gr::Context* context, const lang::String& text, int first, int count, float x, float y,
	Anchor anchor) const
{
	if (text.length() == 0)
		return;
	const Units units(text);
	drawString(context, units.data(), first, units.cut(first, count), x, y, anchor);
}

void BitmapFont::drawString(gr::Context* context, const unsigned short* units, int first, int count, float x,
	float y, Anchor anchor) const
{
	if (count <= 0)
		return;
	int dy = 0;
	switch (anchor.vertical)
	{
	case Anchor::TOP:		dy = m_maxAscending; break;
	case Anchor::VCENTER:	dy = m_maxAscending - ((m_maxAscending + m_maxDescending) >> 1); break;
	case Anchor::BOTTOM:	dy = -m_maxDescending; break;
	default:				break;
	}
	int dx = 0;
	switch (anchor.horizontal)
	{
	case Anchor::RIGHT:		dx = -rangeWidth(units, first, count); break;
	case Anchor::HCENTER:	dx = -(rangeWidth(units, first, count) >> 1); break;
	default:				break;
	}
	y += static_cast<float>(dy);
	float pen = x + static_cast<float>(dx);

	const Anchor atPivot(Anchor::VPIVOT, Anchor::HPIVOT);
	for (int i = first; i < first + count; ++i)
	{
		const Sprite* glyph = m_glyphs.get(units[i]);
		if (!glyph)
			continue;
		glyph->draw(context, pen, y, atPivot);
		pen += static_cast<float>(glyph->getWidth() + m_tracking);
	}
}

lang::String BitmapFont::filter(const lang::String& text) const
{
	if (text.length() == 0)
		return lang::String();
	const Units units(text);
	lang::TempBuffer<short> kept(units.count() + 1);
	int n = 0;
	for (int i = 0; i < units.count(); ++i)
	{
		if (m_glyphs.get(units.data()[i]))
			kept[n++] = static_cast<short>(units.data()[i]);
	}
	kept[n] = 0;
	return lang::String::fromUTF16(kept.begin());
}

} // game
