/*
 * Describes one rectangle of a sprite sheet by position, size and pivot, with texture coordinates
 * worked out once at construction. Drawing is handed to the sheet, which has the image and applies
 * the anchor, so a sprite can be drawn only while its sheet is alive.
 */
#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Image.h>
#include <gr/Texture.h>

namespace game
{

Sprite::Sprite(SpriteSheet* sheet, int x, int y, int width, int height, int pivotX, int pivotY) :
	m_sheet(sheet),
	m_x(static_cast<int16_t>(x)),
	m_y(static_cast<int16_t>(y)),
	m_width(static_cast<int16_t>(width)),
	m_height(static_cast<int16_t>(height)),
	m_pivotX(static_cast<int16_t>(pivotX)),
	m_pivotY(static_cast<int16_t>(pivotY))
{
	const gr::Image* image = sheet ? sheet->getImage() : nullptr;
	const gr::Texture* texture = image ? image->getTexture() : nullptr;
	// Without a usable texture the coordinates are not computed, which also keeps the divisions
	// below from dividing by zero.
	if (!texture || texture->width() <= 0 || texture->height() <= 0)
		return;
	// The texture may be larger than the picture in it (rounded up to powers
	// of two), so the coordinates are relative to the texture.
	const float w = static_cast<float>(texture->width());
	const float h = static_cast<float>(texture->height());
	// In a texture 128 wide, x 32 and width 16 give left 0.25 and right 0.375.
	const float left = static_cast<float>(m_x) / w;
	const float top = static_cast<float>(m_y) / h;
	const float right = static_cast<float>(m_x + m_width) / w;
	const float bottom = static_cast<float>(m_y + m_height) / h;
	// Corners go row by row: top left, top right, bottom left, bottom right.
	m_textureCoords[0] = math::float2(left, top);
	m_textureCoords[1] = math::float2(right, top);
	m_textureCoords[2] = math::float2(left, bottom);
	m_textureCoords[3] = math::float2(right, bottom);
}

Sprite::~Sprite()
{
}

void Sprite::draw(gr::Context* context, float x, float y, Anchor anchor) const
{
	m_sheet->drawSprite(context, this, x, y, static_cast<float>(m_width), static_cast<float>(m_height), anchor);
}

void Sprite::draw(gr::Context* context, float x, float y, float width, float height, Anchor anchor) const
{
	m_sheet->drawSprite(context, this, x, y, width, height, anchor);
}

} // game
