#ifndef GAME_COMPOSPRITE_H
#define GAME_COMPOSPRITE_H

#include <game/Anchor.h>
#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <lang/Array.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace gr
{
class Context;
}

namespace game
{

/**
 * One picture assembled from sprites placed around a common origin, then
 * measured, anchored and drawn like a single sprite.
 */
class CompoSprite : public lang::Object
{
public:
	/** One placed sprite: its pivot at (x, y) from the origin, y growing downward. */
	struct Entry
	{
		lang::String	spriteName;
		Sprite*			sprite = nullptr;
		float			x = 0.f;
		float			y = 0.f;
		/**
		 * The sheet that owns sprite. Holding it keeps the sprite valid when
		 * the registry releases or reloads that sheet while this composite is
		 * still loaded: the composite then goes on drawing the pictures it
		 * was built from.
		 */
		lang::Ptr<SpriteSheet>	sheet;
	};

	/** No entries; size and pivot 0. */
	CompoSprite();
	~CompoSprite() override;

	int getWidth() const { return m_width; }
	int getHeight() const { return m_height; }
	int getPivotX() const { return m_pivotX; }
	int getPivotY() const { return m_pivotY; }
	int getSpriteCount() const { return m_sprites.size(); }

	/** The entry at index, which must lie in 0 to count - 1. */
	const Entry& getSpriteEntry(int index) const { return m_sprites[index]; }

	/** Inserts an entry at index (count appends) and recomputes the bounds. */
	void addSprite(int index, const lang::String& name, float x, float y, Sprite* sprite);

	/** Size and pivot of the smallest box holding every placed sprite. */
	void calculateBounds();

	/** Draws every entry in order, the whole placed by the anchor at (x, y). */
	void draw(gr::Context* context, float x, float y, Anchor anchor) const;

private:
	lang::Array<Entry>	m_sprites;
	int					m_width;
	int					m_height;
	int					m_pivotX;
	int					m_pivotY;

	CompoSprite(const CompoSprite&) = delete;
	CompoSprite& operator=(const CompoSprite&) = delete;
};

} // game

#endif
