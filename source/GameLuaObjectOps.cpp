// Operations on existing objects by name: moving, pushing, turning, waking and
// restyling them, and converting points between the world and a body. A name that
// no object has changes nothing, and looking it up never enters it in the table.
#include <GameLua.h>

#include <box2d/b2_body.h>
#include <game/Resources.h>
#include <game/SpriteSheet.h>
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

/** A body that is not static; null for none. */
b2Body* movable(b2Body* body)
{
	return body && body->GetType() != b2_staticBody ? body : nullptr;
}

} // namespace

void GameLua::setAngularVelocity(lang::String name, float w)
{
	if (b2Body* body = movable(findBody(name)))
		body->SetAngularVelocity(w);
}

void GameLua::setVelocity(lang::String name, float vx, float vy)
{
	if (b2Body* body = movable(findBody(name)))
		body->SetLinearVelocity(b2Vec2(vx, vy));
}

void GameLua::setSleeping(lang::String name, bool sleeping)
{
	if (b2Body* body = findBody(name))
		body->SetAwake(!sleeping);
}

void GameLua::applyForce(lang::String name, float fx, float fy, float px, float py)
{
	// The physics library pushes dynamic bodies only and wakes them.
	if (b2Body* body = findBody(name))
		body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

void GameLua::applyImpulse(lang::String name, float ix, float iy, float px, float py)
{
	if (b2Body* body = findBody(name))
		body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}

void GameLua::setTexture(lang::String name, lang::String sheet)
{
	RenderObjectData* record = m_objectMap.get(name);
	const game::SpriteSheet* found = m_resources->getSpriteSheet(sheet);
	// A sheet that is not loaded, or has no image, gives no mask: the object keeps its own.
	if (record && found && found->getImage())
		record->texture = found->getImage();
}

void GameLua::setMaterial(lang::String name, lang::String material)
{
	RenderObjectData* record = m_objectMap.get(name);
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
	if (RenderObjectData* record = m_objectMap.get(name))
		record->sprite = m_resources->getSprite(sprite);
}

void GameLua::setObjectParameter(lang::String name, float parameter, float value)
{
	RenderObjectData* record = m_objectMap.get(name);
	if (!record)
		return;
	switch (lang::Integer::fromDouble(parameter))
	{
	case PARAMETER_FLAG:
		record->parameter1 = lang::Integer::fromDouble(value) == 1;
		break;
	case PARAMETER_BODY_TYPE:
		if (record->body)
			record->body->SetType(value == 0.f ? b2_staticBody : b2_dynamicBody);
		break;
	default:
		break;
	}
}

void GameLua::setRotation(lang::String name, float angle)
{
	RenderObjectData* record = m_objectMap.get(name);
	if (!record || !record->body)
		return;
	float a = std::fmod(angle, TWO_PI);
	if (a < 0.f)
		a += TWO_PI;
	record->body->SetTransform(record->body->GetPosition(), a);
	m_objectsTable.getTable("world").getTable(name).setNumber("angle", a);
	record->drawAngle = a;
	record->history[0].angle = a;
	record->history[1].angle = a;
}

void GameLua::setPosition(lang::String name, float x, float y)
{
	RenderObjectData* record = m_objectMap.get(name);
	if (!record || !record->body)
		return;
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
}

float GameLua::getAngle(lang::String name)
{
	const RenderObjectData* record = m_objectMap.get(name);
	return record ? record->drawAngle : 0.f;
}

int GameLua::getWorldPoint(lua::LuaState* state)
{
	const lang::String name = state->toString(1);
	const b2Vec2 point(state->toNumber(2), state->toNumber(3));
	// A name that no object has leaves the point as it is.
	const b2Body* body = findBody(name);
	const b2Vec2 world = body ? body->GetWorldPoint(point) : point;
	state->pushNumber(world.x);
	state->pushNumber(world.y);
	return 2;
}

int GameLua::getLocalPoint(lua::LuaState* state)
{
	const lang::String name = state->toString(1);
	const b2Vec2 point(state->toNumber(2), state->toNumber(3));
	const b2Body* body = findBody(name);
	const b2Vec2 local = body ? body->GetLocalPoint(point) : point;
	state->pushNumber(local.x);
	state->pushNumber(local.y);
	return 2;
}

b2Body* GameLua::findBody(const lang::String& name) const
{
	const RenderObjectData* record = m_objectMap.get(name);
	return record ? record->body : nullptr;
}
