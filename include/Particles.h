#ifndef PARTICLES_H
#define PARTICLES_H

#include <HeldSprite.h>

#include <lang/Array.h>
#include <lang/HashTable.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <lua/LuaObject.h>

class GameLua;

namespace game
{
class Resources;
}

namespace gr
{
class Context;
}

namespace lua
{
class LuaState;
}

/** One particle definition, read once from particleTable.particles[name] and kept. */
struct ParticleSystemData
{
	lang::String name;
	/** At least one name. */
	lang::Array<lang::String> sprites;
	lang::String sheet;
	/** "animation" is "lifeTime": the sprites are shown one after the other over the life. */
	bool animated;
	bool randomizeBirthPosition;
	float minVelX;
	float maxVelX;
	float minVelY;
	float maxVelY;
	float minAngleVel;
	float maxAngleVel;
	float minScaleBegin;
	float maxScaleBegin;
	float minScaleEnd;
	float maxScaleEnd;
	float lifeTime;
	float gravityX;
	float gravityY;
	/** Degrees. */
	float angleMinEmitter;
	float angleMaxEmitter;
};

/** One live particle. */
struct ParticleData
{
	lang::String definitionName;
	lang::String spriteName;
	/** View pixels in world mode, screen pixels in screen mode. */
	float x;
	float y;
	float velocityX;
	float velocityY;
	/** Radians. */
	float angle;
	float spin;
	float startScale;
	float endScale;
	float scale;
	/** The sprite shown now, never null. */
	HeldSprite sprite;
	float age;
	float lifetime;
	/** 1-based index of the sprite an animated particle shows. */
	int frame;
	/** Owned by the definition cache, which outlives every particle. */
	ParticleSystemData* definition;
	bool animated;
};

/**
 * The sprite particle effects and their global script table "particles".
 * Particles live in two lists: the main list, drawn on menus and in the world,
 * and the weather list, drawn in the world only. Each list has a soft limit
 * above which emissions are thinned and a hard limit they never pass. Main
 * thread only.
 */
class Particles : public lua::LuaObject
{
public:
	enum
	{
		/** No list ever holds more, whatever the limits or "ignoreLimits" say. */
		MAX_PARTICLES_PER_LIST = 1000
	};

	/** Registers "addParticles", "setSoftLimit" and "setHardLimit" and publishes the table as the global "particles". */
	Particles(lua::LuaState* lua, GameLua* host, game::Resources* resources);
	~Particles() override;

	/**
	 * Emits count particles of the named definition around (x, y): in a width by
	 * height rectangle turned by angle (radians) unless the definition says
	 * otherwise. A definition that is not a table, or whose "sprites" is not a
	 * table or is empty, raises LuaException and is not kept.
	 */
	void addParticles(lang::String name, float count, float x, float y, float width, float height, float angle,
		bool ignoreLimits, bool weather);
	/** The main list's soft limit (truncated) and the factor both lists thin by. */
	void setSoftLimit(float count, float factor);
	/** The main list's hard limit (truncated). */
	void setHardLimit(float count);

	/** Ages, moves, scales and animates the weather list, then the main list. */
	void update(float dt, bool removeBelowGround);
	/** The same for the weather list alone. */
	void updateWeather(float dt, bool removeBelowGround);
	/** The main list; in world mode placed by the host's view and then the weather list too. */
	void draw(gr::Context* context, bool worldMode);
	/** Empties both lists; the definitions and limits stay. */
	void clearAll();

	const lang::Array<ParticleData>& getParticles() const { return m_particles; }
	const lang::Array<ParticleData>& getWeatherParticles() const { return m_weather; }
	int getSoftLimit() const { return m_softLimit; }
	float getSoftLimitFactor() const { return m_softLimitFactor; }
	int getHardLimit() const { return m_hardLimit; }

private:
	typedef lang::Hashtable<lang::String, ParticleSystemData*, lang::Hash<lang::String> > DefinitionTable;

	GameLua* m_host;
	game::Resources* m_resources;
	lang::Array<ParticleData> m_particles;
	lang::Array<ParticleData> m_weather;
	DefinitionTable m_definitions;
	float m_softLimitFactor;
	int m_softLimit;
	int m_hardLimit;
	int m_weatherSoftLimit;
	int m_weatherHardLimit;

	ParticleSystemData* getDefinition(const lang::String& name);
	ParticleSystemData* readDefinition(const lang::String& name);
	/** Points the particle at sprite number index (0-based) of its definition; false when the sheet lacks it. */
	bool showSprite(ParticleData& particle, int index);
	void updateList(lang::Array<ParticleData>& list, float dt, bool removeBelowGround);
	void drawList(gr::Context* context, const lang::Array<ParticleData>& list, bool worldMode);

	Particles(const Particles&) = delete;
	Particles& operator=(const Particles&) = delete;
};

#endif
