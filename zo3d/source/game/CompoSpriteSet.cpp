/*
 * Reads named composites from a chunk file and builds each one from sprites that the provider
 * looks up by name. Parts are added in file order, and a finished composite is stored under its
 * name.
 */
#include <game/CompoSpriteSet.h>
#include <game/SpriteProvider.h>
#include "ChunkReader.h"
#include <lang/Exception.h>
#include <lang/Format.h>

namespace game
{

CompoSpriteSet::CompoSpriteSet(const lang::String& fileName, SpriteProvider* provider)
{
	ChunkReader reader(fileName);
	// Composite sets have no headerless layout.
	if (!reader.readContainer(ChunkReader::LENGTH_UNSIGNED))
		reader.malformed();
	io::DataInputStream& in = reader.in();
	while (reader.findChunk(ChunkReader::TAG_COMP))
	{
		if (in.readShort() != 1)
			continue;
		const int count = in.readShort();
		for (int i = 0; i < count; ++i)
		{
			lang::Ptr<CompoSprite> compo = new CompoSprite();
			const lang::String name = in.readUTF();
			const int parts = in.readShort();
			for (int j = 0; j < parts; ++j)
			{
				const lang::String spriteName = in.readUTF();
				// The sheets holding the parts must be loaded before this set: a name the provider
				// cannot resolve stops the whole load.
				Sprite* sprite = provider->getSprite(spriteName);
				if (!sprite)
					lang::throwError<lang::Exception>(
						lang::Format("Sprite \"{0}\" not loaded while loading {1}", spriteName, fileName));
				const float x = in.readShort();
				const float y = in.readShort();
				// Using the current count as index appends the part, which keeps the drawing order
				// equal to the file order.
				compo->addSprite(compo->getSpriteCount(), spriteName, x, y, sprite);
			}
			add(name, compo);
		}
	}
}

CompoSpriteSet::~CompoSpriteSet()
{
}

void CompoSpriteSet::add(const lang::String& name, CompoSprite* compoSprite)
{
	// A repeated name replaces the earlier composite.
	m_compoSprites[name] = compoSprite;
}

} // game
