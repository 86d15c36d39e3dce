// The game's named objects: one body with one fixture each, a record kept under the
// object's name and the script table objects.world[name] that mirrors it.
#include <GameLua.h>

#include "ScriptNumbers.h"
#include "ScriptRefusal.h"
#include "StaticDepth.h"

#include <box2d/box2d.h>
#include <game/Resources.h>
#include <lang/Debug.h>
#include <lang/Format.h>
#include <lang/Integer.h>

namespace
{

// Box2D weighs a polygon only when its area clearly exceeds its own epsilon; below
// that it stops on an assertion. The margin covers rounding between our sum and its.
const float MIN_AREA = 4.f * b2_epsilon;

// A circle with this z order never touches "immovable" objects.
const int FILTERED_CIRCLE_Z_ORDER = 999;

const float BIRD_ANGULAR_DAMPING = 2.f;

/** The numbers every shape takes, checked before anything is made. */
void checkCommon(const lang::String& name, float x, float y, float density, float friction, float restitution)
{
	const ScriptNumbers numbers("object", name);
	numbers.within("x", x, ScriptNumbers::MAX_LENGTH);
	numbers.within("y", y, ScriptNumbers::MAX_LENGTH);
	numbers.within("density", density, ScriptNumbers::MAX_MATERIAL);
	numbers.within("friction", friction, ScriptNumbers::MAX_MATERIAL);
	numbers.within("restitution", restitution, ScriptNumbers::MAX_MATERIAL);
}

/** Area of the convex hull of at most 8 points (monotone chain); 0 for fewer than three. */
float hullArea(const b2Vec2* given, int n)
{
	if (n < 3)
		return 0.f;
	b2Vec2 points[b2_maxPolygonVertices];
	for (int i = 0; i < n; ++i)
	{
		const b2Vec2 p = given[i];
		int j = i - 1;
		for (; j >= 0 && (points[j].x > p.x || (points[j].x == p.x && points[j].y > p.y)); --j)
			points[j + 1] = points[j];
		points[j + 1] = p;
	}
	b2Vec2 hull[2 * b2_maxPolygonVertices];
	int k = 0;
	for (int pass = 0; pass < 2; ++pass)
	{
		const int start = k;
		for (int i = 0; i < n; ++i)
		{
			const b2Vec2 p = points[pass == 0 ? i : n - 1 - i];
			while (k >= start + 2 && b2Cross(hull[k - 1] - hull[k - 2], p - hull[k - 2]) <= 0.f)
				--k;
			hull[k++] = p;
		}
		--k;
	}
	float twice = 0.f;
	for (int i = 0; i < k; ++i)
		twice += b2Cross(hull[i], hull[(i + 1) % k]);
	return 0.5f * twice;
}

/**
 * Box2D 2.4.1 stops on an assertion (or, built without them, makes a shape of
 * garbage) for a list outside 3..8 points, for points it merges into fewer than
 * three, and for a hull without area; such a list is refused first.
 */
void checkPolygon(const lang::String& name, const lang::Array<math::float2>& vertices)
{
	if (vertices.size() < 3 || vertices.size() > b2_maxPolygonVertices)
		refuseScriptCall(lang::Format("Polygon {0} needs 3 to {1} vertices, not {2}", name, b2_maxPolygonVertices,
			vertices.size()));
	// The points Box2D keeps: those not within half a slop of an earlier one.
	const float weld = 0.5f * b2_linearSlop;
	b2Vec2 kept[b2_maxPolygonVertices];
	int count = 0;
	const ScriptNumbers numbers("polygon", name);
	for (int i = 0; i < vertices.size(); ++i)
	{
		const b2Vec2 v(vertices[i].x, vertices[i].y);
		const bool xWithin = ScriptNumbers::isWithin(v.x, ScriptNumbers::MAX_LENGTH);
		if (!xWithin || !ScriptNumbers::isWithin(v.y, ScriptNumbers::MAX_LENGTH))
			numbers.refuseKey(lang::Format("vertex {0} {1}", i + 1, xWithin ? "y" : "x").format(),
				ScriptNumbers::MAX_LENGTH);
		bool unique = true;
		for (int j = 0; j < count && unique; ++j)
			unique = b2DistanceSquared(v, kept[j]) >= weld * weld;
		if (unique)
			kept[count++] = v;
	}
	if (!(hullArea(kept, count) > MIN_AREA))
		refuseScriptCall(lang::Format("Polygon {0} has no area", name));
}

/**
 * A new object's record and body until the object is stored: a creation that
 * fails on the way leaves neither behind.
 */
class NewObject
{
public:
	explicit NewObject(b2World* world) : record(new GameLua::RenderObjectData()), m_world(world) {}

	~NewObject()
	{
		if (record && record->body)
			m_world->DestroyBody(record->body);
		delete record;
	}

	GameLua::RenderObjectData* release()
	{
		GameLua::RenderObjectData* done = record;
		record = nullptr;
		return done;
	}

	GameLua::RenderObjectData* record;

private:
	b2World* m_world;

	NewObject(const NewObject&) = delete;
	NewObject& operator=(const NewObject&) = delete;
};

b2Body* createBody(b2World* world, const lang::String& name, float x, float y, float density)
{
	// Box2D makes no body while it steps; a script called from a contact
	// callback learns so here instead of finding a record without a body.
	if (world->IsLocked())
		refuseScriptCall(lang::Format("Cannot create object {0} during a physics step", name));
	b2BodyDef def;
	def.type = density == 0.f ? b2_staticBody : b2_dynamicBody;
	def.position.Set(x, y);
	def.angularDamping = 1.f;
	def.allowSleep = true;
	def.awake = true;
	return world->CreateBody(&def);
}

void attachShape(b2Body* body, const b2Shape& shape, GameLua::RenderObjectData* record, float density, float friction,
	float restitution)
{
	b2FixtureDef def;
	def.shape = &shape;
	def.userData.pointer = reinterpret_cast<uintptr_t>(record);
	def.friction = friction;
	def.restitution = restitution;
	def.density = density;
	// The game's contact filter decides instead of categories and masks.
	def.filter.categoryBits = 1;
	def.filter.maskBits = 0xFFFF;
	def.filter.groupIndex = 0;
	body->CreateFixture(&def);
}

/**
 * Where a static object is made deeper among the others than StaticDepth lets statics
 * stand, it is left out; the caller then drops what it made. The reason names the point
 * where the statics meet, which a level's author looks for, not the object's own place.
 */
lua::LuaOutcome placeMade(const b2Body& body, const lang::String& name)
{
	if (body.GetType() != b2_staticBody)
		return lua::LuaOutcome();
	const StaticDepth::Refusal refusal = StaticDepth::refusal(body, body.GetTransform());
	if (!refusal.refused())
		return lua::LuaOutcome();
	return leaveScriptCallUndone(lang::Format("Static object {0} at ({1}, {2}) is left out: {3}", nameInLine(name),
		refusal.point.x, refusal.point.y, refusal.why));
}

/** The mirror table's keys before the shape's own. */
lua::LuaTable newObjectTable(lua::LuaState* state, const lang::String& name, const lang::String& sprite,
	const char* type, float x, float y)
{
	lua::LuaTable table(state);
	table.setString("name", name);
	table.setString("sprite", sprite);
	table.setString("type", type);
	table.setNumber("x", x);
	table.setNumber("y", y);
	return table;
}

/** The mirror table's keys after the shape's own. */
void finishObjectTable(lua::LuaTable& table, const b2Body* body, float density, float friction, float restitution,
	float zOrder)
{
	table.setNumber("angle", 0.f);
	table.setNumber("density", density);
	table.setNumber("friction", friction);
	table.setNumber("restitution", restitution);
	table.setNumber("mass", body->GetMass());
	table.setNumber("xVel", 0.f);
	table.setNumber("yVel", 0.f);
	table.setNumber("z_order", zOrder);
}

/** The fields every shape sets alike; flags are the caller's. */
void fillRecord(GameLua::RenderObjectData& record, game::Resources* resources, const lang::String& name,
	const lang::String& sprite, float x, float y, float radius, float zOrder)
{
	record.name = name;
	record.spriteName = sprite;
	record.sprite = sprite.length() > 0 ? resources->getSprite(sprite) : nullptr;
	for (GameLua::RenderObjectData::Pose& pose : record.history)
		pose = GameLua::RenderObjectData::Pose{x, y, 0.f};
	record.drawX = x;
	record.drawY = y;
	record.drawAngle = 0.f;
	record.materialCode = GameLua::MATERIAL_NONE;
	record.texture = nullptr;
	record.radius = radius;
	record.zOrder = zOrder;
	record.pendingVelocity = false;
	record.wasAwake = false;
	record.parameter1 = false;
	record.removalQueued = false;
}

} // namespace

GameLua::RenderObjectData* GameLua::findObject(const lang::String& name) const
{
	RenderObjectData* const* found = m_objectMap.find(name);
	return found ? *found : nullptr;
}

b2Body* GameLua::getBody(const lang::String& name)
{
	const RenderObjectData* record = findObject(name);
	return record ? record->body : nullptr;
}

void GameLua::storeObject(RenderObjectData* record, lua::LuaTable& world, const lua::LuaTable& table)
{
	// An object of the same name goes, with its joints, before the new one takes
	// the name. Until the record is in the table the caller still owns it and
	// its body, so a failure here leaves the new object out and nothing behind.
	removeObjectNow(record->name);
	world.setTable(record->name, table);
	record->table = table;
	m_objectMap[record->name] = record;
}

b2Body* GameLua::createBox(RenderObjectData* record, const lang::String& name, float x, float y, float width,
	float height, float density, float friction, float restitution)
{
	checkCommon(name, x, y, density, friction, restitution);
	const ScriptNumbers numbers("object", name);
	numbers.within("width", width, ScriptNumbers::MAX_LENGTH);
	numbers.within("height", height, ScriptNumbers::MAX_LENGTH);
	if (!(width > 0.f && height > 0.f && width * height > MIN_AREA))
		refuseScriptCall(lang::Format("Box {0} needs a width and height greater than 0", name));
	b2Body* body = createBody(m_world, name, x, y, density);
	record->body = body;
	b2PolygonShape shape;
	shape.SetAsBox(width * 0.5f, height * 0.5f);
	attachShape(body, shape, record, density, friction, restitution);
	return body;
}

b2Body* GameLua::createPolygon(RenderObjectData* record, const lang::String& name, float x, float y, float, float,
	float density, float friction, float restitution)
{
	checkCommon(name, x, y, density, friction, restitution);
	checkPolygon(name, m_polygonVertices);
	b2Vec2 points[b2_maxPolygonVertices];
	const int count = m_polygonVertices.size();
	for (int i = 0; i < count; ++i)
		points[i].Set(m_polygonVertices[i].x, m_polygonVertices[i].y);
	b2Body* body = createBody(m_world, name, x, y, density);
	record->body = body;
	b2PolygonShape shape;
	shape.Set(points, count);
	attachShape(body, shape, record, density, friction, restitution);
	return body;
}

b2Body* GameLua::createCircle(RenderObjectData* record, const lang::String& name, float x, float y, float radius,
	float density, float friction, float restitution)
{
	checkCommon(name, x, y, density, friction, restitution);
	ScriptNumbers("object", name).within("radius", radius, ScriptNumbers::MAX_LENGTH);
	if (!(radius > 0.f))
		refuseScriptCall(lang::Format("Circle {0} needs a radius greater than 0", name));
	b2Body* body = createBody(m_world, name, x, y, density);
	record->body = body;
	b2CircleShape shape;
	shape.m_radius = radius;
	attachShape(body, shape, record, density, friction, restitution);
	return body;
}

lua::LuaOutcome GameLua::createBoxLua(lang::String name, lang::String sprite, float x, float y, float width,
	float height, float density, float friction, float restitution, bool collisionFlag, bool isBird, float zOrder)
{
	lua::LuaTable world = m_objectsTable.getTable("world");
	NewObject object(m_world);
	const b2Body* body = createBox(object.record, name, x, y, width, height, density, friction, restitution);
	const lua::LuaOutcome placed = placeMade(*body, name);
	if (placed.isRefused())
		return placed;
	lua::LuaTable table = newObjectTable(m_state, name, sprite, "box", x, y);
	table.setNumber("width", width);
	table.setNumber("height", height);
	finishObjectTable(table, body, density, friction, restitution, zOrder);
	fillRecord(*object.record, m_resources, name, sprite, x, y, -1.f, zOrder);
	object.record->collisionFlag = collisionFlag;
	object.record->isBird = isBird;
	object.record->rolling = false;
	object.record->filterFlag = false;
	// A projectile box keeps the angular damping of every body.
	storeObject(object.record, world, table);
	object.release();
	return placed;
}

lua::LuaOutcome GameLua::createPolygonLua(lang::String name, lang::String sprite, float x, float y, float width,
	float height, float density, float friction, float restitution, bool collisionFlag, bool isBird, float zOrder)
{
	lua::LuaTable world = m_objectsTable.getTable("world");
	NewObject object(m_world);
	b2Body* body = createPolygon(object.record, name, x, y, width, height, density, friction, restitution);
	const lua::LuaOutcome placed = placeMade(*body, name);
	if (placed.isRefused())
		return placed;
	lua::LuaTable table = newObjectTable(m_state, name, sprite, "polygon", x, y);
	table.setNumber("width", width);
	table.setNumber("height", height);
	finishObjectTable(table, body, density, friction, restitution, zOrder);
	fillRecord(*object.record, m_resources, name, sprite, x, y, -1.f, zOrder);
	if (sprite.length() > 0 && !object.record->sprite)
		lang::Debug::printf("Sprite not found: %s\n", sprite.c_str());
	object.record->collisionFlag = collisionFlag;
	object.record->isBird = isBird;
	object.record->rolling = false;
	object.record->filterFlag = false;
	if (isBird)
		body->SetAngularDamping(BIRD_ANGULAR_DAMPING);
	storeObject(object.record, world, table);
	object.release();
	return placed;
}

lua::LuaOutcome GameLua::createCircleLua(lang::String name, lang::String sprite, float x, float y, float radius,
	float density, float friction, float restitution, bool isBird, float zOrder)
{
	lua::LuaTable world = m_objectsTable.getTable("world");
	NewObject object(m_world);
	b2Body* body = createCircle(object.record, name, x, y, radius, density, friction, restitution);
	const lua::LuaOutcome placed = placeMade(*body, name);
	if (placed.isRefused())
		return placed;
	lua::LuaTable table = newObjectTable(m_state, name, sprite, "circle", x, y);
	table.setNumber("radius", radius);
	finishObjectTable(table, body, density, friction, restitution, zOrder);
	fillRecord(*object.record, m_resources, name, sprite, x, y, radius, zOrder);
	object.record->collisionFlag = true;
	object.record->isBird = isBird;
	object.record->rolling = true;
	object.record->filterFlag = lang::Integer::fromDouble(zOrder) == FILTERED_CIRCLE_Z_ORDER;
	if (isBird)
		body->SetAngularDamping(BIRD_ANGULAR_DAMPING);
	storeObject(object.record, world, table);
	object.release();
	return placed;
}

void GameLua::addVertex(float x, float y)
{
	m_polygonVertices.add(math::float2(x, y));
}

void GameLua::clearVertices()
{
	m_polygonVertices.clear();
}

void GameLua::removeObject(lang::String name)
{
	// Box2D destroys nothing while it steps, and the record must live as long as
	// its body: the removal waits until the step has returned. No object can be
	// made meanwhile, so a name without one has nothing to wait for.
	if (m_world->IsLocked())
	{
		RenderObjectData* record = findObject(name);
		if (record && !record->removalQueued)
		{
			m_queuedRemovals.add(name);
			record->removalQueued = true;
		}
		return;
	}
	removeObjectNow(name);
}

void GameLua::removeObjectNow(const lang::String& name)
{
	RenderObjectData* record = findObject(name);
	if (!record)
		return;
	// Every joint record names the two objects whose bodies its joint ties (a
	// joint goes with either), so the records that name this object are those of
	// its body's joints. The joints table is fetched before anything changes, so a
	// missing one fails the removal instead of leaving it half done.
	lang::Array<jointData*> tied;
	for (b2JointEdge* edge = record->body->GetJointList(); edge; edge = edge->next)
	{
		if (jointData* joint = JointList::of(edge->joint))
			tied.add(joint);
	}
	lua::LuaTable joints;
	if (tied.size() > 0)
		joints = m_objectsTable.getTable("joints");

	// Destroys the physics joints attached to the body too.
	m_world->DestroyBody(record->body);
	m_objectMap.remove(name);
	delete record;
	for (jointData* joint : tied)
		removeJointRecord(joint, joints);
	// objects.world[name] stays: the scripts still read the last published values there.
}

void GameLua::setPhysicsEnabled(bool enabled)
{
	m_physicsEnabled = enabled;
}

bool GameLua::isPhysicsEnabled()
{
	return m_physicsEnabled;
}

void GameLua::setMaxTranslation(float value)
{
	// The solver divides by it and squares it every step.
	if (!(value > 0.f && value <= ScriptNumbers::MAX_LENGTH))
		refuseScriptCall(lang::Format("setMaxTranslation needs a finite number greater than 0 and at most {0}, not {1}",
			ScriptNumbers::MAX_LENGTH, value));
	b2_maxTranslation = value;
}
