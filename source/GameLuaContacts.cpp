// The contact callbacks of the physics world: which objects may touch, and the
// damage that blocks take when two objects begin to touch. They run inside the
// world's step, while the world is locked.
#include <GameLua.h>

#include <box2d/box2d.h>
#include <lang/String.h>

#include <cmath>

namespace
{

// Scales momentum to impact.
const float IMPACT_FACTOR = 0.1f;
// The legacy break-through rule's scale of the strength a hit leaves.
const float LEGACY_FACTOR = 17.5f;
// Block damage to score points.
const float SCORE_PER_DAMAGE = 10.f;

GameLua::RenderObjectData* recordOf(b2Fixture* fixture)
{
	return reinterpret_cast<GameLua::RenderObjectData*>(fixture->GetUserData().pointer);
}

bool isImmovable(const GameLua::RenderObjectData* record)
{
	return record->table.getString("material") == "immovable";
}

/** The number under key, or fallback when the value is no number. */
float numberOr(const lua::LuaTable& table, const char* key, float fallback)
{
	return table.isNumber(key) ? static_cast<float>(table.getNumber(key)) : fallback;
}

/** Impact of the faster projectile; at equal speeds the second one's. */
void projectileHitsProjectile(GameLua& host, const GameLua::RenderObjectData* a, const GameLua::RenderObjectData* b)
{
	const b2Vec2 va = a->body->GetLinearVelocity();
	const b2Vec2 vb = b->body->GetLinearVelocity();
	const float impact = va.LengthSquared() > vb.LengthSquared() ? IMPACT_FACTOR * a->body->GetMass() * va.Length()
																  : IMPACT_FACTOR * b->body->GetMass() * vb.Length();
	host.call<lang::String, lang::String, float, float>("birdCollision", a->name, b->name, impact, 0.f);
}

void projectileHitsBlock(GameLua& host, b2Contact* contact, GameLua::RenderObjectData* projectile,
	const GameLua::RenderObjectData* block, const lua::LuaTable& projectileTable, lua::LuaTable& blockTable,
	const lua::LuaTable& blockData)
{
	const lang::String material = blockTable.getString("material");
	const lua::LuaTable factors =
		blockData.getTable("damageFactors").getTable(projectileTable.getString("damageFactors"));
	const lua::LuaTable damageMultipliers = factors.getTable("damageMultiplier");
	const lua::LuaTable velocityMultipliers = factors.getTable("velocityMultiplier");
	const float dm = numberOr(damageMultipliers, material.c_str(), 1.f);
	const float vm = numberOr(velocityMultipliers, material.c_str(), 1.f);
	const bool legacy = projectileTable.isBoolean("useLegacyCollisionPath");

	b2Body* body = projectile->body;
	const b2Body* blockBody = block->body;
	const b2Vec2 v = body->GetLinearVelocity();
	const float mass = body->GetMass();
	const float impact =
		IMPACT_FACTOR * (dm * mass * v - blockBody->GetMass() * blockBody->GetLinearVelocity()).Length();

	float damage = 0.f;
	if (blockTable.isNumber("strength"))
	{
		damage = impact - numberOr(blockTable, "defence", 0.f);
		if (damage > 0.f)
		{
			const float strength = blockTable.getNumber("strength");
			const float left = strength - damage;
			blockTable.setNumber("strength", left);
			if (left < 0.f)
			{
				// The block breaks and the projectile flies on through it with what
				// the hit left of its speed. With no impact (a negative defence) or
				// no projectile mass the fraction has no value: the speed stays.
				if (!legacy)
				{
					const float f = b2Min(vm * (impact - strength) / impact, 1.f);
					if (impact > 0.f && std::isfinite(f))
					{
						projectile->pendingVelX = f * v.x;
						projectile->pendingVelY = f * v.y;
						projectile->pendingVelocity = true;
					}
				}
				else
				{
					const float f = b2Min(LEGACY_FACTOR * -left / (impact * mass), 1.f);
					b2Body* named = host.getBody(projectile->name);
					if (impact * mass > 0.f && std::isfinite(f) && named && named->GetType() != b2_staticBody)
						named->SetLinearVelocity(f * v);
				}
				contact->SetEnabled(false);
				damage = strength;
			}
		}
	}
	host.call<lang::String, lang::String, float, float>("birdCollision", projectile->name, block->name, impact,
		std::floor(damage));
}

} // namespace

bool GameLua::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
	const RenderObjectData* a = recordOf(fixtureA);
	const RenderObjectData* b = recordOf(fixtureB);
	if (!a || !b)
		return true;
	bool result = a->collisionFlag && b->collisionFlag;
	// An exception must not cross the step: kept, it leaves with the step's end.
	try
	{
		if (result && a->filterFlag && isImmovable(b))
			result = false;
		if (result && b->filterFlag && isImmovable(a))
			result = false;
	}
	catch (...)
	{
		if (!m_contactError)
			m_contactError = std::current_exception();
		result = false;
	}
	return result;
}

void GameLua::BeginContact(b2Contact* contact)
{
	// After a failed callback the step finishes without the game: the frame ends
	// with that failure once the step has returned.
	if (m_levelLoading || m_contactError)
		return;
	RenderObjectData* a = recordOf(contact->GetFixtureA());
	RenderObjectData* b = recordOf(contact->GetFixtureB());
	// An object the scripts removed during this step takes no more part in it.
	if (!a || !b || a->removalQueued || b->removalQueued)
		return;
	try
	{
		judgeContact(contact, a, b);
	}
	catch (...)
	{
		m_contactError = std::current_exception();
	}
}

void GameLua::judgeContact(b2Contact* contact, RenderObjectData* a, RenderObjectData* b)
{
	const lua::LuaTable world = m_objectsTable.getTable("world");
	const lua::LuaTable blockData = getTable("blockTable");
	if (!world.isTable(a->name) || !world.isTable(b->name))
		return;
	lua::LuaTable tableA = world.getTable(a->name);
	lua::LuaTable tableB = world.getTable(b->name);

	if (a->isBird && b->isBird)
	{
		projectileHitsProjectile(*this, a, b);
		return;
	}
	if (a->isBird || b->isBird)
	{
		if (a->isBird)
			projectileHitsBlock(*this, contact, a, b, tableA, tableB, blockData);
		else
			projectileHitsBlock(*this, contact, b, a, tableB, tableA, blockData);
		return;
	}

	const float impact = IMPACT_FACTOR *
		(a->body->GetMass() * a->body->GetLinearVelocity() - b->body->GetMass() * b->body->GetLinearVelocity()).Length();
	lua::LuaTable score = getTable("scoreTable").getTable("blocks");
	const float scoreBefore = score.getNumber("score");
	float total = 0.f;
	bool damaged = false;
	for (lua::LuaTable* block : {&tableA, &tableB})
	{
		if (!block->isNumber("strength"))
		{
			damaged = true;
			continue;
		}
		const float defence = numberOr(*block, "defence", 0.f);
		if (impact < defence)
			continue;
		const float strength = block->getNumber("strength");
		const float left = strength + defence - impact;
		block->setNumber("strength", left);
		damaged = true;
		total += left < 0.f ? strength : impact - defence;
	}
	call<lang::String, lang::String, float, bool>("blockCollision", a->name, b->name, impact, damaged);
	if (total > 0.f)
		score.setNumber("score", scoreBefore + std::floor(total) * SCORE_PER_DAMAGE);
}

void GameLua::EndContact(b2Contact*)
{
}

void GameLua::PreSolve(b2Contact*, const b2Manifold*)
{
}

bool GameLua::RayCollide(void*, b2Fixture*)
{
	return false;
}
