// Operations on existing objects by name: moving, pushing, turning, waking and
// restyling them, and converting points between the world and a body. A name that
// no object has changes nothing, and looking it up never enters it in the table.
#include <GameLua.h>

#include "ScriptNumbers.h"
#include "ScriptRefusal.h"
#include "StaticDepth.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>
#include <game/Resources.h>
#include <game/SpriteSheet.h>
#include <lang/Format.h>
#include <lang/Integer.h>
#include <lang/Math.h>
#include <lua/LuaState.h>

#include <cmath>

namespace
{

// The angle wrap works in single precision.
const float TWO_PI = 2.f * lang::Math::PI;

struct Material
{
	const char* name;
	GameLua::MaterialCode code;
};
const Material s_materials[] = {{"wood", GameLua::MATERIAL_WOOD}, {"rock", GameLua::MATERIAL_ROCK},
	{"light", GameLua::MATERIAL_LIGHT}, {"snow", GameLua::MATERIAL_SNOW}};

// setObjectParameter's parameters.
const int PARAMETER_FLAG = 1;
const int PARAMETER_BODY_TYPE = 2;

/**
 * Box2D neither moves a body nor changes its type while it steps (a script called
 * from a contact callback): the call is refused with its reason.
 */
void requireUnlocked(const b2World* world, const lang::String& name)
{
	if (world->IsLocked())
		refuseScriptCall(lang::Format("Cannot move object {0} during a physics step", name));
}

/** A force or impulse and the world point it acts at. */
void checkPush(const lang::String& name, const char* what, float x, float y, float atX, float atY)
{
	const struct
	{
		const char* part;
		float value;
		float bound;
	} numbers[] = {{" x", x, ScriptNumbers::MAX_FORCE}, {" y", y, ScriptNumbers::MAX_FORCE},
		{" point x", atX, ScriptNumbers::MAX_LENGTH}, {" point y", atY, ScriptNumbers::MAX_LENGTH}};
	for (const auto& n : numbers)
	{
		if (!ScriptNumbers::isWithin(n.value, n.bound))
			ScriptNumbers("object", name).refuseKey(lang::String(what) + n.part, n.bound);
	}
}

/** A body that is not static; null for none. */
b2Body* movable(b2Body* body)
{
	return body && body->GetType() != b2_staticBody ? body : nullptr;
}

} // namespace

void GameLua::setAngularVelocity(lang::String name, float w)
{
	b2Body* body = movable(getBody(name));
	if (!body)
		return;
	ScriptNumbers("object", name).within("angular velocity", w, ScriptNumbers::MAX_ANGULAR_SPEED);
	// As with the linear velocity, Box2D 2.4.1 wakes a sleeping body that is set turning.
	body->SetAngularVelocity(w);
}

void GameLua::setVelocity(lang::String name, float vx, float vy)
{
	b2Body* body = movable(getBody(name));
	if (!body)
		return;
	const ScriptNumbers numbers("object", name);
	numbers.within("velocity x", vx, ScriptNumbers::MAX_SPEED);
	numbers.within("velocity y", vy, ScriptNumbers::MAX_SPEED);
	// Box2D 2.4.1 wakes a sleeping body given a non-zero velocity; that is kept, so a
	// resting projectile told to fly does fly.
	body->SetLinearVelocity(b2Vec2(vx, vy));
}

void GameLua::setSleeping(lang::String name, bool sleeping)
{
	if (b2Body* body = getBody(name))
		body->SetAwake(!sleeping);
}

void GameLua::applyForce(lang::String name, float fx, float fy, float px, float py)
{
	b2Body* body = getBody(name);
	if (!body)
		return;
	checkPush(name, "force", fx, fy, px, py);
	// The physics library pushes dynamic bodies only and wakes them.
	body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

void GameLua::applyImpulse(lang::String name, float ix, float iy, float px, float py)
{
	b2Body* body = getBody(name);
	if (!body)
		return;
	checkPush(name, "impulse", ix, iy, px, py);
	body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}

void GameLua::setTexture(lang::String name, lang::String sheet)
{
	RenderObjectData* record = findObject(name);
	const game::SpriteSheet* found = m_resources->getSpriteSheet(sheet);
	// A sheet that is not loaded, or has no image, gives no mask: the object keeps its own.
	if (record && found && found->getImage())
		record->texture = found->getImage();
}

void GameLua::setMaterial(lang::String name, lang::String material)
{
	RenderObjectData* record = findObject(name);
	if (!record)
		return;
	for (const Material& m : s_materials)
	{
		if (material == m.name)
			record->materialCode = m.code;
	}
}

void GameLua::setSprite(lang::String name, lang::String sprite)
{
	if (RenderObjectData* record = findObject(name))
		record->sprite = m_resources->getSprite(sprite);
}

lua::LuaOutcome GameLua::setObjectParameter(lang::String name, float parameter, float value)
{
	RenderObjectData* record = findObject(name);
	if (!record)
		return lua::LuaOutcome();
	switch (lang::Integer::fromDouble(parameter))
	{
	case PARAMETER_FLAG:
		record->parameter1 = lang::Integer::fromDouble(value) == 1;
		break;
	case PARAMETER_BODY_TYPE:
		requireUnlocked(m_world, name);
		if (value == 0.f && record->body->GetType() != b2_staticBody)
		{
			const StaticDepth::Refusal refusal = StaticDepth::refusal(*record->body, record->body->GetTransform());
			if (refusal.refused())
				return leaveScriptCallUndone(lang::Format("Object {0} at ({1}, {2}) is not made static: {3}", name,
					refusal.point.x, refusal.point.y, refusal.why));
		}
		record->body->SetType(value == 0.f ? b2_staticBody : b2_dynamicBody);
		// Box2D 2.4.1 leaves a dynamic body without density at mass 0: it ignores
		// gravity and pushes, and a joint on it turns its position into NaN. The
		// older library the levels were made with gave every dynamic body a mass of
		// at least 1, at its centre; so does this.
		if (record->body->GetType() == b2_dynamicBody && !(record->body->GetMass() > 0.f))
		{
			b2MassData mass;
			mass.mass = 1.f;
			mass.center = record->body->GetLocalCenter();
			mass.I = 0.f;
			record->body->SetMassData(&mass);
		}
		// Box2D fixed each spring's stiffness from the masses when it was made.
		refreshSprings(record->body);
		break;
	default:
		break;
	}
	return lua::LuaOutcome();
}

lua::LuaOutcome GameLua::setRotation(lang::String name, float angle)
{
	RenderObjectData* record = findObject(name);
	if (!record || !record->body)
		return lua::LuaOutcome();
	// fmod is exact for every finite float: any turn, the engine's own published
	// angles included, comes back within one.
	ScriptNumbers("object", name).within("angle", angle, ScriptNumbers::MAX_FLOAT);
	requireUnlocked(m_world, name);
	float a = std::fmod(angle, TWO_PI);
	if (a < 0.f)
		a += TWO_PI;
	if (record->body->GetType() == b2_staticBody)
	{
		const StaticDepth::Refusal refusal =
			StaticDepth::refusal(*record->body, b2Transform(record->body->GetPosition(), b2Rot(a)));
		if (refusal.refused())
			return leaveScriptCallUndone(lang::Format("Static object {0} at ({1}, {2}) is not turned: {3}", nameInLine(name),
				refusal.point.x, refusal.point.y, refusal.why));
	}
	record->body->SetTransform(record->body->GetPosition(), a);
	m_objectsTable.getTable("world").getTable(name).setNumber("angle", a);
	record->drawAngle = a;
	record->history[0].angle = a;
	record->history[1].angle = a;
	return lua::LuaOutcome();
}

lua::LuaOutcome GameLua::setPosition(lang::String name, float x, float y)
{
	RenderObjectData* record = findObject(name);
	if (!record || !record->body)
		return lua::LuaOutcome();
	const ScriptNumbers numbers("object", name);
	numbers.within("x", x, ScriptNumbers::MAX_LENGTH);
	numbers.within("y", y, ScriptNumbers::MAX_LENGTH);
	requireUnlocked(m_world, name);
	if (record->body->GetType() == b2_staticBody)
	{
		const b2Transform to(b2Vec2(x, y), b2Rot(record->body->GetAngle()));
		const StaticDepth::Refusal refusal = StaticDepth::refusal(*record->body, to);
		if (refusal.refused())
			return leaveScriptCallUndone(
				lang::Format("Static object {0} is not moved to ({1}, {2}): {3}", nameInLine(name), x, y, refusal.why));
	}
	record->body->SetTransform(b2Vec2(x, y), record->body->GetAngle());
	lua::LuaTable table = m_objectsTable.getTable("world").getTable(name);
	table.setNumber("x", x);
	table.setNumber("y", y);
	record->drawX = x;
	record->drawY = y;
	for (RenderObjectData::Pose& pose : record->history)
	{
		pose.x = x;
		pose.y = y;
	}
	return lua::LuaOutcome();
}

float GameLua::getAngle(lang::String name)
{
	const RenderObjectData* record = findObject(name);
	return record ? record->drawAngle : 0.f;
}

int GameLua::getWorldPoint(lua::LuaState* state)
{
	return convertPoint(state, true);
}

int GameLua::getLocalPoint(lua::LuaState* state)
{
	return convertPoint(state, false);
}

int GameLua::convertPoint(lua::LuaState* state, bool toWorld)
{
	const lang::String name = state->toString(1);
	const b2Vec2 point(state->toNumber(2), state->toNumber(3));
	// A name that no object has leaves the point as it is.
	const b2Body* body = getBody(name);
	const b2Vec2 converted = !body ? point : toWorld ? body->GetWorldPoint(point) : body->GetLocalPoint(point);
	state->pushNumber(converted.x);
	state->pushNumber(converted.y);
	return 2;
}
