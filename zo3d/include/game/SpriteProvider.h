#ifndef GAME_SPRITEPROVIDER_H
#define GAME_SPRITEPROVIDER_H

namespace lang
{
class String;
}

namespace game
{

class Sprite;

/** Where a composite sprite set finds the sprites it names while it loads. */
class SpriteProvider
{
public:
	/** The sprite known under name, or null. */
	virtual Sprite* getSprite(const lang::String& name) = 0;

protected:
	~SpriteProvider() {}
};

} // game

#endif
