#ifndef GAME_SPRITE_H
#define GAME_SPRITE_H

#include <game/Anchor.h>
#include <lang/Object.h>
#include <math/float2.h>
#include <cstdint>

namespace gr
{
class Context;
}

namespace game
{

class SpriteSheet;

/**
 * One named rectangle of a sprite sheet's image with a pivot point. The
 * sheet owns its sprites; the sprite's pointer back to it is not counted.
 * Geometry is kept in 16 bits, as the data files store it.
 */
class Sprite : public lang::Object
{
public:
	/**
	 * Stores the geometry and computes the texture coordinates from the
	 * sheet image's texture; without a texture they stay 0 and drawing uses
	 * the rectangle instead.
	 */
	Sprite(SpriteSheet* sheet, int x, int y, int width, int height, int pivotX, int pivotY);
	~Sprite() override;

	SpriteSheet* getSheet() const { return m_sheet; }
	int getWidth() const { return m_width; }
	int getHeight() const { return m_height; }
	int getPivotX() const { return m_pivotX; }
	int getPivotY() const { return m_pivotY; }
	int getPositionInSheetX() const { return m_x; }
	int getPositionInSheetY() const { return m_y; }

	/** Corners top-left, top-right, bottom-left, bottom-right as (u, v). */
	const math::float2* getTextureCoords() const { return m_textureCoords; }

	/** Draws at the sprite's own size, the anchor point on (x, y). */
	void draw(gr::Context* context, float x, float y, Anchor anchor) const;

	/** Draws stretched to width by height, placed as if it had its own size. */
	void draw(gr::Context* context, float x, float y, float width, float height, Anchor anchor) const;

private:
	SpriteSheet*	m_sheet;
	int16_t			m_x;
	int16_t			m_y;
	int16_t			m_width;
	int16_t			m_height;
	int16_t			m_pivotX;
	int16_t			m_pivotY;
	math::float2	m_textureCoords[4];

	Sprite(const Sprite&) = delete;
	Sprite& operator=(const Sprite&) = delete;
};

} // game

#endif
