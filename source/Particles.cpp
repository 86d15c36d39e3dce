// Sprite particle effects: definitions read once from the scripts' particleTable,
// two lists of live particles with their limits, their update and their drawing.
#include <Particles.h>

#include <GameLua.h>

#include <game/Anchor.h>
#include <game/Resources.h>
#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <lang/Format.h>
#include <lang/Integer.h>
#include <lang/Math.h>
#include <lua/LuaException.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <math/RandomUtil.h>

#include <cmath>

namespace
{

float uniform()
{
	return math::RandomUtil::random();
}

float between(float low, float high)
{
	return low + uniform() * (high - low);
}

} // namespace

Particles::Particles(lua::LuaState* lua, GameLua* host, game::Resources* resources) :
	lua::LuaObject(lua),
	m_host(host),
	m_resources(resources),
	m_softLimitFactor(0.5f),
	m_softLimit(40),
	m_hardLimit(125),
	m_weatherSoftLimit(40),
	m_weatherHardLimit(125)
{
	registerMethod("addParticles", this, &Particles::addParticles);
	registerMethod("setSoftLimit", this, &Particles::setSoftLimit);
	registerMethod("setHardLimit", this, &Particles::setHardLimit);
	lua->globals().setTable("particles", this);
}

Particles::~Particles()
{
	// Live particles hold bare pointers to these definitions, which the map owns, so none is freed
	// before the whole object goes.
	for (auto it = m_definitions.begin(); it != m_definitions.end(); ++it)
		delete it.value();
	m_definitions.clear();
}

void Particles::setSoftLimit(float count, float factor)
{
	// The weather limits are untouched. Limits are consulted only on adding, so particles already
	// alive stay.
	m_softLimit = lang::Integer::fromDouble(count);
	m_softLimitFactor = factor;
}

void Particles::setHardLimit(float count)
{
	m_hardLimit = lang::Integer::fromDouble(count);
}

void Particles::clearAll()
{
	m_particles.resize(0, ParticleData());
	m_weather.resize(0, ParticleData());
}

ParticleSystemData* Particles::getDefinition(const lang::String& name)
{
	// A name is read from the scripts once; later changes to its table have no effect on what is
	// emitted.
	if (ParticleSystemData** known = m_definitions.find(name))
		return *known;
	ParticleSystemData* definition = readDefinition(name);
	m_definitions[name] = definition;
	return definition;
}

ParticleSystemData* Particles::readDefinition(const lang::String& name)
{
	// Any of these raises the bridge's table error before anything is kept, so a
	// later emission of the name tries again.
	const lua::LuaTable table = m_host->getTable("particleTable").getTable("particles").getTable(name);
	const lua::LuaTable sprites = table.getTable("sprites");
	const int spriteCount = sprites.size();
	// With no sprites, even index 0, where the clamps in addParticles end, would lie past the
	// array.
	if (spriteCount < 1)
		lang::throwError<lua::LuaException>(
			lua::LuaException(lang::Format("Particle definition {0} has no sprites", name)));

	ParticleSystemData* d = new ParticleSystemData;
	d->name = name;
	d->gravityX = table.getNumber("gravityX");
	d->gravityY = table.getNumber("gravityY");
	d->minVelX = table.getNumber("minVelX");
	d->maxVelX = table.getNumber("maxVelX");
	d->minVelY = table.getNumber("minVelY");
	d->maxVelY = table.getNumber("maxVelY");
	d->minAngleVel = table.getNumber("minAngleVel");
	d->maxAngleVel = table.getNumber("maxAngleVel");
	d->minScaleBegin = table.getNumber("minScaleBegin");
	d->maxScaleBegin = table.getNumber("maxScaleBegin");
	d->minScaleEnd = table.getNumber("minScaleEnd");
	d->maxScaleEnd = table.getNumber("maxScaleEnd");
	d->lifeTime = table.getNumber("lifeTime");
	d->sheet = table.getString("sheet");
	d->randomizeBirthPosition = table.isBoolean("randomizeBirthPosition") ? table.getBoolean("randomizeBirthPosition")
																		 : true;
	// Both bounds must be numbers: if just one is given, it is ignored and the full turn of 0 to
	// 360 degrees is used.
	const bool hasAngles = table.isNumber("angleMinEmitter") && table.isNumber("angleMaxEmitter");
	d->angleMinEmitter = hasAngles ? table.getNumber("angleMinEmitter") : 0.f;
	d->angleMaxEmitter = hasAngles ? table.getNumber("angleMaxEmitter") : 360.f;
	d->animated = table.isString("animation") && table.getString("animation") == "lifeTime";
	for (int i = 1; i <= spriteCount; ++i)
		d->sprites.add(sprites.getString(i));
	return d;
}

// The index counts from 0. The particle is written only after the sprite is found, so on false it
// keeps its former name and sprite.
bool Particles::showSprite(ParticleData& particle, int index)
{
	game::SpriteSheet* sheet = m_resources->getSpriteSheet(particle.definition->sheet);
	const lang::String& spriteName = particle.definition->sprites[index];
	game::Sprite* sprite = sheet ? sheet->getSprite(spriteName) : nullptr;
	if (!sprite)
		return false;
	particle.spriteName = spriteName;
	particle.sprite = sprite;
	return true;
}

void Particles::addParticles(lang::String name, float count, float x, float y, float width, float height,
	float angle, bool ignoreLimits, bool weather)
{
	lang::Array<ParticleData>& list = weather ? m_weather : m_particles;
	const float n = static_cast<float>(list.size());
	if (!ignoreLimits)
	{
		const float softLimit = static_cast<float>(weather ? m_weatherSoftLimit : m_softLimit);
		const float hardLimit = static_cast<float>(weather ? m_weatherHardLimit : m_hardLimit);
		// The soft limit thins a burst and the hard limit cuts it. With the constructor's values
		// and 120 alive, a request for 20 is halved to 10, then cut to 125 - 120 = 5; with 10
		// alive, all 20 pass.
		if (count + n > softLimit)
			count *= m_softLimitFactor;
		if (count + n > hardLimit)
			count = hardLimit - n;
		// Written as a negation so that NaN leaves as well. A full list returns here before the
		// name is looked up.
		if (!(count > 0.f))
			return;
	}
	// Whatever the scripts ask, a list stays small enough to update and draw.
	const float room = static_cast<float>(MAX_PARTICLES_PER_LIST) - n;
	if (std::isnan(count))
		count = 0.f;
	if (count > room)
		count = room;

	ParticleSystemData* definition = getDefinition(name);
	if (!(count > 0.f))
		return;

	const int spriteCount = definition->sprites.size();
	const float radians = lang::Math::PI * (1.f / 180.f);
	// A fractional count rounds up: 5 halved to 2.5 runs for i = 0, 1 and 2, giving up to three
	// particles.
	for (int i = 0; static_cast<float>(i) < count; ++i)
	{
		ParticleData p;
		p.x = x;
		p.y = y;
		if (definition->randomizeBirthPosition)
		{
			// The offset is drawn from a box centred on x, y, then turned by angle, in radians:
			// width 10 gives dx from -5 to 5. The angle turns only this box, not the velocities.
			const float dx = (uniform() - 0.5f) * width;
			const float dy = (uniform() - 0.5f) * height;
			p.x = x + dx * std::cos(angle) - dy * std::sin(angle);
			p.y = y + dx * std::sin(angle) + dy * std::cos(angle);
		}
		p.velocityX = between(definition->minVelX, definition->maxVelX);
		p.velocityY = between(definition->minVelY, definition->maxVelY);
		// The definition's emitter angles are in degrees, the particle's in radians. The spin
		// below is not converted, so it counts as radians per unit of dt.
		p.angle = radians * between(definition->angleMinEmitter, definition->angleMaxEmitter);
		p.spin = between(definition->minAngleVel, definition->maxAngleVel);
		p.startScale = between(definition->minScaleBegin, definition->maxScaleBegin);
		p.endScale = between(definition->minScaleEnd, definition->maxScaleEnd);
		p.scale = p.startScale;
		p.age = 0.f;
		p.lifetime = definition->lifeTime;
		// Frames count from 1, so this matches index 0, which an animated particle starts with;
		// updateList then fetches a sprite only when the frame changes.
		p.frame = 1;
		p.definition = definition;
		p.animated = definition->animated;
		p.definitionName = name;
		int index = 0;
		if (!definition->animated)
		{
			// The generator can return exactly 1, which would name one past the last sprite.
			index = static_cast<int>(std::floor(uniform() * static_cast<float>(spriteCount)));
			if (index >= spriteCount)
				index = spriteCount - 1;
			if (index < 0)
				index = 0;
		}
		// A sheet that is not loaded, or that lacks the sprite, shows nothing: no particle.
		if (showSprite(p, index))
			list.add(p);
	}
}

void Particles::updateList(lang::Array<ParticleData>& list, float dt, bool removeBelowGround)
{
	// The particles that live on move down over those that ended, in one pass: a
	// removal from the middle of the list would move every particle after it.
	int kept = 0;
	for (int i = 0; i < list.size(); ++i)
	{
		ParticleData& p = list[i];
		p.age += dt;
		// Larger y is lower, with the ground at 0. The test sees the position left by the previous
		// update, so a particle crossing the ground now is removed on the next pass.
		if (p.age > p.lifetime || (removeBelowGround && p.y > 0.f))
			continue;
		// Velocity changes before position, so the new speed already counts in this step: from
		// rest with gravity 10 and dt 0.1, velocity becomes 1 and the move is 0.1.
		p.velocityX += p.definition->gravityX * dt;
		p.velocityY += p.definition->gravityY * dt;
		p.x += p.velocityX * dt;
		p.y += p.velocityY * dt;
		p.angle += dt * p.spin;

		// A particle without a lifetime is at the end of it, not at 0 / 0.
		const float t = p.lifetime > 0.f ? p.age / p.lifetime : 1.f;
		// Particles past their lifetime were dropped above, so t stays at most 1 and the scale
		// does not overshoot endScale.
		p.scale = p.startScale + t * (p.endScale - p.startScale);

		if (p.animated)
		{
			const int count = p.definition->sprites.size();
			// Splits the life into equal parts, one per sprite: with 4 sprites, t = 0.3 gives
			// ceil(1.2) = 2. At t = 0 the result is 0, raised to 1 below.
			int k = static_cast<int>(std::ceil(t * static_cast<float>(count)));
			if (k < 1)
				k = 1;
			if (k > count)
				k = count;
			if (k != p.frame)
			{
				// A frame the sheet lacks ends the particle rather than leave it without a sprite.
				if (!showSprite(p, k - 1))
					continue;
				p.frame = k;
			}
		}
		if (kept != i)
			list[kept] = p;
		++kept;
	}
	list.resize(kept);
}

void Particles::updateWeather(float dt, bool removeBelowGround)
{
	// update already does this, so calling both in one frame would advance the weather twice.
	updateList(m_weather, dt, removeBelowGround);
}

void Particles::update(float dt, bool removeBelowGround)
{
	updateWeather(dt, removeBelowGround);
	updateList(m_particles, dt, removeBelowGround);
}

void Particles::drawList(gr::Context* context, const lang::Array<ParticleData>& list, bool worldMode)
{
	gr::RenderState2D& state = context->getRenderState2D();
	const game::Anchor anchor(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
	for (int i = 0; i < list.size(); ++i)
	{
		const ParticleData& p = list[i];
		const float s = p.scale;
		// The position is divided by the scale: a particle shrunk to nothing is not drawn.
		if (s == 0.f || !std::isfinite(p.x / s) || !std::isfinite(p.y / s))
			continue;
		if (worldMode)
		{
			const float w = m_host->getWorldScale();
			// Positions are divided by s because state.scale multiplies by it again. With x 110,
			// left edge 100, world scale 2 and s 0.5: (220 - 200) * 1 = 20, the same as (110 -
			// 100) * 2.
			state.translation = math::float2(-m_host->getTopLeftX() / s, -m_host->getTopLeftY() / s);
			state.scale = math::float2(w * s, w * s);
		}
		else
		{
			state.scale = math::float2(s, s);
		}
		const float c = std::cos(p.angle);
		const float n = std::sin(p.angle);
		state.angle = p.angle;
		state.rotation[0][0] = c;
		state.rotation[0][1] = n;
		state.rotation[1][0] = -n;
		state.rotation[1][1] = c;
		state.pivot = math::float2(static_cast<float>(p.sprite->getPivotX()), static_cast<float>(p.sprite->getPivotY()));
		p.sprite->draw(context, p.x / s, p.y / s, anchor);
	}
}

void Particles::draw(gr::Context* context, bool worldMode)
{
	drawList(context, m_particles, worldMode);
	// Weather appears only in world mode, over the ordinary particles.
	if (worldMode)
		drawList(context, m_weather, worldMode);
}
