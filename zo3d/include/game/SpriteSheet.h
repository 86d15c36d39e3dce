#ifndef GAME_SPRITESHEET_H
#define GAME_SPRITESHEET_H

#include <game/Anchor.h>
#include <game/Sprite.h>
#include <gr/Image.h>
#include <lang/HashTable.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace gr
{
class Context;
}

namespace game
{

class ChunkReader;

/**
 * One image holding many pictures, and its sprites by name. Read from a
 * chunk file (SPRT chunks, or the older headerless layout) or made in code
 * from an image. Every sprite pointer handed out lives as long as the sheet.
 */
class SpriteSheet : public lang::Object
{
public:
	typedef lang::Hashtable<lang::String, lang::Ptr<Sprite>, lang::Hash<lang::String> > SpriteTable;

	/**
	 * Reads the sheet and loads its image, named relative to the sheet file,
	 * through the context. Throws the file's, the container's or the image's
	 * exception.
	 */
	SpriteSheet(gr::Context* context, const lang::String& fileName);

	/** A sheet of that image with no sprites. */
	explicit SpriteSheet(gr::Image* image);

	~SpriteSheet() override;

	/**
	 * Makes a sprite of this sheet under name, replacing a sprite of that
	 * name. Throws lang::Exception when the sheet has no image to cut it from.
	 */
	Sprite* createSprite(const lang::String& name, int x, int y, int width, int height, int pivotX, int pivotY);

	/** The sprite of that name, or null. */
	Sprite* getSprite(const lang::String& name) const;

	const SpriteTable& getSprites() const { return m_sprites; }

	/** The image, null for a sheet read from a file without a SPRT chunk. */
	gr::Image* getImage() const { return m_image; }

	/**
	 * Draws one sprite of this sheet with its anchor point on (x, y), the
	 * rectangle width by height. The anchor is applied with the sprite's own
	 * size, whatever size is drawn.
	 */
	void drawSprite(gr::Context* context, const Sprite* sprite, float x, float y, float width, float height,
		Anchor anchor) const;

private:
	lang::Ptr<gr::Image>	m_image;
	SpriteTable				m_sprites;

	void readPayload(gr::Context* context, ChunkReader& reader);

	SpriteSheet(const SpriteSheet&) = delete;
	SpriteSheet& operator=(const SpriteSheet&) = delete;
};

} // game

#endif
