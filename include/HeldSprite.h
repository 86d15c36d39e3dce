#ifndef HELDSPRITE_H
#define HELDSPRITE_H

#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <lang/Ptr.h>

/**
 * A sprite held together with its sheet, both counted, so that the scripts may
 * release or load again a sheet at any time: whatever still shows one of its
 * sprites keeps drawing it until it lets go. Null for no sprite.
 */
class HeldSprite
{
public:
	HeldSprite(game::Sprite* sprite = nullptr) : m_sprite(sprite), m_sheet(sprite ? sprite->getSheet() : nullptr) {}
	operator game::Sprite*() const { return m_sprite; }
	game::Sprite* operator->() const { return m_sprite; }

private:
	lang::Ptr<game::Sprite> m_sprite;
	lang::Ptr<game::SpriteSheet> m_sheet;
};

#endif
