#ifndef GAME_COMPOSPRITESET_H
#define GAME_COMPOSPRITESET_H

#include <game/CompoSprite.h>
#include <lang/HashTable.h>
#include <lang/Ptr.h>

namespace game
{

class SpriteProvider;

/** The composite sprites of one chunk file (COMP chunks), by name. */
class CompoSpriteSet : public lang::Object
{
public:
	typedef lang::Hashtable<lang::String, lang::Ptr<CompoSprite>, lang::Hash<lang::String> > CompoSpriteTable;

	/**
	 * Reads the set, asking provider for every sprite it names (the provider
	 * is not kept). Throws io::IOException "Malformed ZO3D file: {0}" for a
	 * file without the container, lang::Exception "Sprite "{0}" not loaded
	 * while loading {1}" for a sprite the provider lacks, and the streams'
	 * exceptions; no partial set remains.
	 */
	CompoSpriteSet(const lang::String& fileName, SpriteProvider* provider);
	~CompoSpriteSet() override;

	/** Stores the composite under name, replacing one stored before. */
	void add(const lang::String& name, CompoSprite* compoSprite);

	const CompoSpriteTable& getCompoSprites() const { return m_compoSprites; }

	/** The composite of that name, or null. */
	CompoSprite* getCompoSprite(const lang::String& name) const { return m_compoSprites.get(name); }

private:
	CompoSpriteTable m_compoSprites;

	CompoSpriteSet(const CompoSpriteSet&) = delete;
	CompoSpriteSet& operator=(const CompoSpriteSet&) = delete;
};

} // game

#endif
