#ifndef GAME_BITMAPFONT_H
#define GAME_BITMAPFONT_H

#include <game/IFont.h>
#include <game/SpriteSheet.h>
#include <lang/HashTable.h>
#include <lang/Ptr.h>

namespace game
{

class ChunkReader;

/**
 * A font of glyph pictures cut from one image, each a sprite of a sheet the
 * font makes for itself, found by its UTF-16 code unit. A glyph's pivot is
 * on its left edge at the baseline. Read from a FONT chunk or the older
 * headerless layout.
 */
class BitmapFont : public IFont
{
public:
	/** Reads the font and its image (named relative to the font file); throws on failure. */
	BitmapFont(gr::Context* context, const lang::String& fileName);
	~BitmapFont() override;

	void drawString(gr::Context* context, const lang::String& text, float x, float y, Anchor anchor) const override;

	/**
	 * Draws the units first to first + count - 1 (cut at the end of the
	 * text). TOP, VCENTER and BOTTOM move the baseline by the font's
	 * metrics; RIGHT and HCENTER move the pen start by the range's width.
	 */
	void drawString(gr::Context* context, const lang::String& text, int first, int count, float x, float y,
		Anchor anchor) const override;

	/** The same over UTF-16 units the caller has converted; first and count must lie inside them. */
	void drawString(gr::Context* context, const unsigned short* units, int first, int count, float x, float y,
		Anchor anchor) const;

	lang::String filter(const lang::String& text) const override;

	/**
	 * Sum of the glyph widths of the range plus the tracking once per gap
	 * between its characters; units without glyph add only their gap.
	 */
	int getStringWidth(const lang::String& text, int first, int count) const override;

	int getMaxAscending() const override { return m_maxAscending; }
	int getMaxDescending() const override { return m_maxDescending; }
	int getLeading() const override { return m_leading; }
	int getTracking() const override { return m_tracking; }

	/** The glyph of a code unit, or null. */
	Sprite* getGlyph(unsigned short code) const { return m_glyphs.get(code); }

private:
	lang::Hashtable<unsigned short, Sprite*, lang::Hash<unsigned short> >	m_glyphs;
	lang::Ptr<SpriteSheet>	m_sheet;
	int						m_tracking;
	int						m_maxAscending;
	int						m_maxDescending;
	int						m_leading;

	void readPayload(gr::Context* context, ChunkReader& reader);
	int rangeWidth(const unsigned short* units, int first, int count) const;

	BitmapFont(const BitmapFont&) = delete;
	BitmapFont& operator=(const BitmapFont&) = delete;
};

} // game

#endif
