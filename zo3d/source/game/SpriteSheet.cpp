/*
 * Reads a sheet's image and the named sprites cut from it, and draws those sprites with anchor
 * correction. The file constructor accepts a chunked container or a bare payload, and both end in
 * readPayload. Sprites keep a pointer back to the sheet and draw through it.
 */
#include <game/SpriteSheet.h>
#include "ChunkReader.h"
#include "ImageLoader.h"
#include <gr/Context.h>
#include <gr/Image.h>
#include <lang/Exception.h>
#include <lang/Format.h>

namespace game
{

SpriteSheet::SpriteSheet(gr::Context* context, const lang::String& fileName)
{
	ChunkReader reader(fileName);
	// A file without a container is one payload with no version field.
	if (!reader.readContainer(ChunkReader::LENGTH_UNSIGNED))
	{
		readPayload(context, reader);
		return;
	}
	while (reader.findChunk(ChunkReader::TAG_SPRT))
	{
		// Another version is not read: the next chunk header follows the version field.
		if (reader.in().readShort() != 1)
			continue;
		readPayload(context, reader);
	}
}

SpriteSheet::SpriteSheet(gr::Image* image) :
	m_image(image)
{
}

SpriteSheet::~SpriteSheet()
{
	// The sprites go before the image they were cut from.
	m_sprites.clear();
}

void SpriteSheet::readPayload(gr::Context* context, ChunkReader& reader)
{
	io::DataInputStream& in = reader.in();
	const lang::String imageName = in.readUTF();
	// The image comes before the sprites, because each sprite's constructor takes its texture size
	// from it.
	m_image = loadImage(context, reader.fileName(), imageName);
	const int count = in.readShort();
	for (int i = 0; i < count; ++i)
	{
		const lang::String name = in.readUTF();
		const int x = in.readShort();
		const int y = in.readShort();
		const int width = in.readShort();
		const int height = in.readShort();
		const int pivotX = in.readShort();
		const int pivotY = in.readShort();
		createSprite(name, x, y, width, height, pivotX, pivotY);
	}
}

Sprite* SpriteSheet::createSprite(const lang::String& name, int x, int y, int width, int height, int pivotX,
	int pivotY)
{
	if (!m_image)
		lang::throwError<lang::Exception>(lang::Format("Sprite sheet has no image for sprite {0}", name));
	lang::Ptr<Sprite> sprite = new Sprite(this, x, y, width, height, pivotX, pivotY);
	// A repeated name replaces the earlier sprite.
	m_sprites[name] = sprite;
	return sprite;
}

Sprite* SpriteSheet::getSprite(const lang::String& name) const
{
	return m_sprites.get(name);
}

void SpriteSheet::drawSprite(gr::Context* context, const Sprite* sprite, float x, float y, float width,
	float height, Anchor anchor) const
{
	// Corrections come from the sprite's own size, in integers, so a stretched
	// sprite is placed as if it had its own size.
	int dy = 0;
	// The anchor point is moved onto x and y by subtraction. A sprite 33 wide, centred at x 100,
	// gets dx 16 and starts at 84, even when stretched to 66.
	switch (anchor.vertical)
	{
	case Anchor::VCENTER:	dy = sprite->getHeight() >> 1; break;
	case Anchor::BOTTOM:	dy = sprite->getHeight(); break;
	case Anchor::BASELINE:
	case Anchor::VPIVOT:	dy = sprite->getPivotY(); break;
	default:				break;
	}
	int dx = 0;
	switch (anchor.horizontal)
	{
	case Anchor::HCENTER:	dx = sprite->getWidth() >> 1; break;
	case Anchor::RIGHT:		dx = sprite->getWidth(); break;
	case Anchor::HPIVOT:	dx = sprite->getPivotX(); break;
	default:				break;
	}
	x -= static_cast<float>(dx);
	y -= static_cast<float>(dy);

	// An image with a texture is drawn by the precomputed coordinates, otherwise by the pixel
	// rectangle in the sheet.
	if (m_image->getTexture())
		m_image->draw(context, x, y, width, height, sprite->getTextureCoords());
	else
		m_image->draw(context, x, y, sprite->getPositionInSheetX(), sprite->getPositionInSheetY(),
			sprite->getWidth(), sprite->getHeight(), width, height);
}

} // game
