// Named joints between two game objects: distance, weld, revolute and prismatic,
// made from a script table, changed and reversed at their limits, a hinge's angle read,
// destroyed by name. Each is mirrored in objects.joints[name]. A joint that cannot be
// made whole makes nothing at all (no physics joint, no record, no mirror) and tells
// the script why.
#include <GameLua.h>

#include "ScriptNumbers.h"
#include "ScriptRefusal.h"

#include <box2d/b2_body.h>
#include <box2d/b2_common.h>
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_weld_joint.h>
#include <box2d/b2_world.h>
#include <lang/Format.h>
#include <lang/Integer.h>
#include <lang/Math.h>
#include <lua/LuaOutcome.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{

float numberOr(const lua::LuaTable& table, const char* key, float fallback)
{
	return table.isNumber(key) ? table.getNumber(key) : fallback;
}

/**
 * Whether the world holds a driven joint at a limit it stands gap short of (units or
 * radians), the joint moving at speed and its motor asking for motorSpeed.
 *
 * The world stops a joint at its limit only to within its floats: lifts driven into
 * a limit were measured stopping up to 0.001 units short of it, hinges laid at one
 * 1.2e-7 radians short, and there their bodies soon sleep, their speed 0. Compared
 * with the limit alone, such a joint never turned again. One within the world's own
 * tolerance for its joints (its slop: 0.05 units, 2 degrees, fifty times the most
 * measured) that the world counts as still (its sleep tolerance) is held there. A
 * joint on its way is not still: it moves at its motor's speed, and a slow motor
 * that some other body keeps awake still moves it at more than half of that.
 */
bool heldAtLimit(float gap, float speed, float motorSpeed, float slop, float stillSpeed)
{
	return gap <= slop && std::fabs(speed) <= std::min(stillSpeed, 0.5f * std::fabs(motorSpeed));
}

/** A number key of a creation or parameter table and the range the world takes it in. */
struct NumberKey
{
	const char* key;
	float bound;
};

// The number keys that reach Box2D, by joint type, in the creation and parameter tables.
// A revolute joint's limits are compared with its joint angle, which counts whole
// turns: they are taken as given, and one far beyond any turn never binds.
const NumberKey s_springKeys[] = {{"frequency", ScriptNumbers::MAX_FLOAT}, {"dampingRatio", ScriptNumbers::MAX_FLOAT}};
const NumberKey s_revoluteKeys[] = {{"motorSpeed", ScriptNumbers::MAX_ANGULAR_SPEED},
	{"maxTorque", ScriptNumbers::MAX_FORCE}, {"lowerLimit", ScriptNumbers::MAX_FLOAT},
	{"upperLimit", ScriptNumbers::MAX_FLOAT}};
const NumberKey s_prismaticKeys[] = {{"motorSpeed", ScriptNumbers::MAX_SPEED}, {"maxTorque", ScriptNumbers::MAX_FORCE},
	{"lowerLimit", ScriptNumbers::MAX_LENGTH}, {"upperLimit", ScriptNumbers::MAX_LENGTH}};
const NumberKey s_axisKeys[] = {{"worldAxisX", ScriptNumbers::MAX_LENGTH}, {"worldAxisY", ScriptNumbers::MAX_LENGTH}};

/** Refuses the joint when any of the keys that hold numbers holds one the world cannot take. */
template <size_t N>
void checkKeys(const ScriptNumbers& numbers, const lua::LuaTable& table, const NumberKey (&keys)[N])
{
	for (const NumberKey& k : keys)
	{
		if (table.isNumber(k.key))
			numbers.within(k.key, table.getNumber(k.key), k.bound);
	}
}

bool booleanOr(const lua::LuaTable& table, const char* key, bool fallback)
{
	return table.isBoolean(key) ? table.getBoolean(key) : fallback;
}

/**
 * The physics library describes a distance joint's spring by stiffness and damping,
 * made from frequency and damping ratio with the bodies' masses as they are now (it
 * keeps them when the masses change: see refreshSprings). A frequency of 0 (or less)
 * is a rigid rod: its length can neither grow nor shrink. So is a spring too stiff
 * for a float, which would give the solver infinity times 0.
 */
void applySpring(b2DistanceJoint* joint, float frequency, float dampingRatio)
{
	float stiffness = 0.f;
	float damping = 0.f;
	if (frequency > 0.f)
		b2LinearStiffness(stiffness, damping, frequency, dampingRatio, joint->GetBodyA(), joint->GetBodyB());
	if (frequency > 0.f && std::isfinite(stiffness) && std::isfinite(damping))
	{
		joint->SetStiffness(stiffness);
		joint->SetDamping(damping);
		joint->SetMinLength(0.f);
		joint->SetMaxLength(b2_maxFloat);
	}
	else
	{
		joint->SetStiffness(0.f);
		joint->SetDamping(0.f);
		joint->SetMinLength(joint->GetLength());
		joint->SetMaxLength(joint->GetLength());
	}
}

/** The motor and limit keys shared by revolute and prismatic joints, as the creation table gives them. */
struct MotorAndLimits
{
	bool motor;
	float motorSpeed;
	float maxTorque;
	bool limit;
	float lowerLimit;
	float upperLimit;
	bool backAndForth;

	MotorAndLimits(const lua::LuaTable& table, bool motorAndLimitOn, float defaultUpper) :
		motor(booleanOr(table, "motor", motorAndLimitOn)),
		motorSpeed(numberOr(table, "motorSpeed", 0.f)),
		maxTorque(numberOr(table, "maxTorque", 10000.f)),
		limit(booleanOr(table, "limit", motorAndLimitOn)),
		lowerLimit(numberOr(table, "lowerLimit", 0.f)),
		upperLimit(numberOr(table, "upperLimit", defaultUpper)),
		backAndForth(booleanOr(table, "backAndForth", motorAndLimitOn))
	{
	}

	/** Box2D takes limits the wrong way round without a word: they are refused first. */
	void requireOrdered(const lang::String& joint) const
	{
		if (!(lowerLimit <= upperLimit))
			refuseScriptCall(lang::Format("Joint {0} has a lower limit above its upper limit", joint));
	}

	/** The keys in the mirror, with the joint's collideConnected after them. */
	void mirror(lua::LuaTable& table, bool collideConnected) const
	{
		table.setBoolean("motor", motor);
		table.setNumber("motorSpeed", motorSpeed);
		table.setNumber("maxTorque", maxTorque);
		table.setBoolean("limit", limit);
		table.setNumber("lowerLimit", lowerLimit);
		table.setNumber("upperLimit", upperLimit);
		table.setBoolean("backAndForth", backAndForth);
		table.setBoolean("collideConnected", collideConnected);
	}
};

/**
 * Applies the motor and limit keys present in a setJointParameters table to a
 * revolute or prismatic joint J and its mirror. The limits change only as a pair
 * that keeps lower <= upper; otherwise both stay as they were.
 */
template <class J>
void setMotorAndLimits(J* joint, const lua::LuaTable& table, lua::LuaTable& mirror, void (J::*setMaxMotor)(float))
{
	if (table.isBoolean("motor"))
	{
		joint->EnableMotor(table.getBoolean("motor"));
		mirror.setBoolean("motor", table.getBoolean("motor"));
	}
	if (table.isNumber("motorSpeed"))
	{
		joint->SetMotorSpeed(table.getNumber("motorSpeed"));
		mirror.setNumber("motorSpeed", table.getNumber("motorSpeed"));
	}
	if (table.isNumber("maxTorque"))
	{
		(joint->*setMaxMotor)(table.getNumber("maxTorque"));
		mirror.setNumber("maxTorque", table.getNumber("maxTorque"));
	}
	if (table.isBoolean("limit"))
	{
		joint->EnableLimit(table.getBoolean("limit"));
		mirror.setBoolean("limit", table.getBoolean("limit"));
	}
	const bool hasLower = table.isNumber("lowerLimit");
	const bool hasUpper = table.isNumber("upperLimit");
	const float lower = hasLower ? table.getNumber("lowerLimit") : joint->GetLowerLimit();
	const float upper = hasUpper ? table.getNumber("upperLimit") : joint->GetUpperLimit();
	if ((hasLower || hasUpper) && lower <= upper)
	{
		joint->SetLimits(lower, upper);
		if (hasLower)
			mirror.setNumber("lowerLimit", lower);
		if (hasUpper)
			mirror.setNumber("upperLimit", upper);
	}
}

/** What every joint type's builder is given: checked before anything is made. */
struct JointRequest
{
	const lua::LuaTable& table;
	const ScriptNumbers& numbers;
	b2Body* a;
	b2Body* b;
	/** The table's (x1, y1) and (x2, y2). */
	b2Vec2 point1;
	b2Vec2 point2;
	bool collideConnected;
};

/** A distance joint; its anchors and rest length follow coordType. Fills the record's spring and the mirror. */
b2Joint* buildDistanceJoint(b2World* world, const JointRequest& r, lua::LuaState* state, GameLua::jointData& record,
	lua::LuaTable& mirror)
{
	b2DistanceJointDef def;
	def.bodyA = r.a;
	def.bodyB = r.b;
	def.collideConnected = r.collideConnected;
	if (record.coordType == 0)
	{
		def.length = b2Distance(r.a->GetPosition(), r.b->GetPosition());
		mirror.setNumber("x1", r.a->GetPosition().x);
		mirror.setNumber("y1", r.a->GetPosition().y);
		mirror.setNumber("x2", r.b->GetPosition().x);
		mirror.setNumber("y2", r.b->GetPosition().y);
	}
	else if (record.coordType == 1)
	{
		// The world anchors are the call's arguments 6 to 9, read in argument order so
		// that a missing one is named first; the local anchors are not turned into the
		// bodies' frames.
		b2Vec2 anchorA;
		b2Vec2 anchorB;
		anchorA.x = r.numbers.within("x1", state->toNumber(6), ScriptNumbers::MAX_LENGTH);
		anchorA.y = r.numbers.within("y1", state->toNumber(7), ScriptNumbers::MAX_LENGTH);
		anchorB.x = r.numbers.within("x2", state->toNumber(8), ScriptNumbers::MAX_LENGTH);
		anchorB.y = r.numbers.within("y2", state->toNumber(9), ScriptNumbers::MAX_LENGTH);
		def.localAnchorA = anchorA - r.a->GetPosition();
		def.localAnchorB = anchorB - r.b->GetPosition();
		def.length = b2Distance(anchorA, anchorB);
		mirror.setNumber("x1", anchorA.x);
		mirror.setNumber("y1", anchorA.y);
		mirror.setNumber("x2", anchorB.x);
		mirror.setNumber("y2", anchorB.y);
	}
	else if (record.coordType == 2)
	{
		def.localAnchorA = r.point1;
		def.localAnchorB = r.point2;
		def.length = b2Distance(r.a->GetWorldPoint(def.localAnchorA), r.b->GetWorldPoint(def.localAnchorB));
	}
	record.frequency = numberOr(r.table, "frequency", 4.f);
	record.dampingRatio = numberOr(r.table, "dampingRatio", 0.5f);
	b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(world->CreateJoint(&def));
	applySpring(joint, record.frequency, record.dampingRatio);
	mirror.setNumber("frequency", record.frequency);
	mirror.setNumber("dampingRatio", record.dampingRatio);
	mirror.setNumber("collideConnected", r.collideConnected ? 1.f : 0.f);
	return joint;
}

/** A weld joint at the midpoint of the two bodies' points. */
b2Joint* buildWeldJoint(b2World* world, const JointRequest& r, lua::LuaTable& mirror)
{
	const b2Vec2 pA = r.a->GetWorldPoint(r.point1);
	const b2Vec2 pB = r.b->GetWorldPoint(r.point2);
	b2WeldJointDef def;
	def.Initialize(r.a, r.b, pA + 0.5f * (pB - pA));
	def.collideConnected = r.collideConnected;
	mirror.setBoolean("collideConnected", r.collideConnected);
	return world->CreateJoint(&def);
}

/** A revolute joint about the first body's point, its motor and angle limits off unless asked. */
b2Joint* buildRevoluteJoint(b2World* world, const JointRequest& r, const lang::String& label, lua::LuaTable& mirror)
{
	const MotorAndLimits m(r.table, false, lang::Math::PI);
	m.requireOrdered(label);
	b2RevoluteJointDef def;
	def.Initialize(r.a, r.b, r.a->GetWorldPoint(r.point1));
	def.enableMotor = m.motor;
	def.motorSpeed = m.motorSpeed;
	def.maxMotorTorque = m.maxTorque;
	def.enableLimit = m.limit;
	def.lowerAngle = m.lowerLimit;
	def.upperAngle = m.upperLimit;
	def.collideConnected = r.collideConnected;
	m.mirror(mirror, r.collideConnected);
	return world->CreateJoint(&def);
}

// A pin whose point lies this many radii of gyration from both of its bodies, when both
// turn, has no solution that keeps what a player sees: the world's solver throws a chain of
// such pins from 15.8 on (a body leaps), and the solution it keeps for pins far from one
// body stretches such chains' links by tens of units and stalls their motors. The game
// leaves such a pin out; nearer ones are the world's own.
const float PIN_PAIR_REACH = 15.5f;

/** How many radii of gyration the point lies from a body that turns; 0 for one that does not. */
float gyrationsAway(const b2Body& body, const b2Vec2& point)
{
	const float mass = body.GetMass();
	const b2Vec2 centre = body.GetLocalCenter();
	const float inertia = body.GetInertia() - mass * b2Dot(centre, centre);
	if (body.GetType() != b2_dynamicBody || body.IsFixedRotation() || !(mass > 0.f) || !(inertia > 0.f))
		return 0.f;
	return (point - body.GetWorldCenter()).Length() / std::sqrt(inertia / mass);
}

/** Why a revolute joint at the point between the bodies is left out, or empty where it is made. */
lang::String farPinPair(const b2Body& a, const b2Body& b, const b2Vec2& point)
{
	const float nearest = std::min(gyrationsAway(a, point), gyrationsAway(b, point));
	if (!(nearest > PIN_PAIR_REACH))
		return lang::String();
	return lang::Format("its point lies {0} radii of gyration from both of its bodies, beyond the {1} at which the "
		"world holds a pin between two bodies that turn", std::round(nearest * 10.f) / 10.f, PIN_PAIR_REACH).format();
}

/** A prismatic joint along the table's world axis, its motor and translation limits on unless asked. */
b2Joint* buildPrismaticJoint(b2World* world, const JointRequest& r, const lang::String& label, lua::LuaTable& mirror)
{
	const MotorAndLimits m(r.table, true, 5.f);
	const b2Vec2 axis(numberOr(r.table, "worldAxisX", 0.f), numberOr(r.table, "worldAxisY", 0.f));
	// Only the axis's way counts. Box2D normalizes it in floats, whose squares of a short
	// axis ((0, 1e-30)) vanish: it is made a unit here, in doubles, and only the zero axis
	// has no way to slide along.
	const double length = std::hypot(static_cast<double>(axis.x), static_cast<double>(axis.y));
	if (!(length > 0.0))
		refuseScriptCall(lang::Format("Joint {0} has no axis", label));
	const b2Vec2 way(static_cast<float>(axis.x / length), static_cast<float>(axis.y / length));
	m.requireOrdered(label);
	b2PrismaticJointDef def;
	def.Initialize(r.a, r.b, r.a->GetWorldPoint(r.point1), way);
	def.enableLimit = m.limit;
	def.lowerTranslation = m.lowerLimit;
	def.upperTranslation = m.upperLimit;
	def.enableMotor = m.motor;
	def.motorSpeed = m.motorSpeed;
	def.maxMotorForce = m.maxTorque;
	def.collideConnected = r.collideConnected;
	mirror.setNumber("worldAxisX", axis.x);
	mirror.setNumber("worldAxisY", axis.y);
	m.mirror(mirror, r.collideConnected);
	return world->CreateJoint(&def);
}

} // namespace

int GameLua::createJointLua(lua::LuaState* state)
{
	const lua::LuaTable table = state->toTable(-1);
	const float type = numberOr(table, "type", 0.f);
	const lang::String name = table.getString("name");
	// The lines that refuse the joint name it by its label when the table gives one: a
	// level's builder names a joint as the level writes it, which its name may not tell
	// (a joint without a name under the key [1] is named "1", as one under ["1"] is).
	const lang::String label = nameInLine(table.isString("label") ? table.getString("label") : name);
	const lang::String end1 = table.getString("end1");
	const lang::String end2 = table.getString("end2");
	const int coordType =
		table.isNumber("coordType") ? lang::Integer::fromDouble(std::floor(table.getNumber("coordType") + 0.5)) : 0;

	// Everything is checked before anything is made. A key left out, or holding neither
	// text nor a number, is named as missing: read, it would be the empty name or the
	// type 0, which the author did not write.
	for (const char* key : {"type", "end1", "end2"})
	{
		if (!table.isString(key))
			refuseScriptCall(lang::Format("Joint {0} has no {1}", label, key));
	}
	if (type != JOINT_DISTANCE && type != JOINT_WELD && type != JOINT_REVOLUTE && type != JOINT_PRISMATIC)
		refuseScriptCall(lang::Format("Joint {0} has unknown type {1}", label, type));
	if (m_world->IsLocked())
		refuseScriptCall(lang::Format("Joint {0} cannot be made while the physics world steps", label));
	b2Body* a = getBody(end1);
	b2Body* b = getBody(end2);
	if (!a)
		refuseScriptCall(lang::Format("Joint {0} names no object {1}", label, nameInLine(end1)));
	if (!b)
		refuseScriptCall(lang::Format("Joint {0} names no object {1}", label, nameInLine(end2)));
	if (a == b)
		refuseScriptCall(lang::Format("Joint {0} joins object {1} to itself", label, nameInLine(end1)));
	lua::LuaTable joints = m_objectsTable.getTable("joints");

	// Every number that reaches Box2D is checked too ("nan" converts to one); an anchor
	// far away makes a lever the solver turns into NaN.
	const ScriptNumbers numbers("joint", label);
	const float x1 = numbers.within("x1", table.getNumber("x1"), ScriptNumbers::MAX_LENGTH);
	const float y1 = numbers.within("y1", table.getNumber("y1"), ScriptNumbers::MAX_LENGTH);
	const float x2 = numbers.within("x2", table.getNumber("x2"), ScriptNumbers::MAX_LENGTH);
	const float y2 = numbers.within("y2", table.getNumber("y2"), ScriptNumbers::MAX_LENGTH);
	if (type == JOINT_DISTANCE)
		checkKeys(numbers, table, s_springKeys);
	if (type == JOINT_REVOLUTE)
		checkKeys(numbers, table, s_revoluteKeys);
	if (type == JOINT_PRISMATIC)
	{
		checkKeys(numbers, table, s_prismaticKeys);
		checkKeys(numbers, table, s_axisKeys);
	}
	const JointRequest request{table, numbers, a, b, b2Vec2(x1, y1), b2Vec2(x2, y2),
		booleanOr(table, "collideConnected", false)};
	if (type == JOINT_REVOLUTE)
	{
		const lang::String far = farPinPair(*a, *b, a->GetWorldPoint(request.point1));
		if (far.length() > 0)
			return leaveScriptCallUndone(lang::Format("Joint {0} is left out: {1}", label, far)).push(state);
	}

	lua::LuaTable mirror(m_state);
	mirror.setString("name", name);
	mirror.setString("end1", end1);
	mirror.setString("end2", end2);
	mirror.setNumber("type", type);
	mirror.setNumber("coordType", static_cast<float>(coordType));
	mirror.setNumber("x1", x1);
	mirror.setNumber("y1", y1);
	mirror.setNumber("x2", x2);
	mirror.setNumber("y2", y2);

	jointData record;
	record.name = name;
	record.end1 = end1;
	record.end2 = end2;
	record.coordType = coordType;
	record.frequency = 0.f;
	record.dampingRatio = 0.f;
	if (type == JOINT_DISTANCE)
		record.joint = buildDistanceJoint(m_world, request, state, record, mirror);
	else if (type == JOINT_WELD)
		record.joint = buildWeldJoint(m_world, request, mirror);
	else if (type == JOINT_REVOLUTE)
		record.joint = buildRevoluteJoint(m_world, request, label, mirror);
	else
		record.joint = buildPrismaticJoint(m_world, request, label, mirror);

	// The name stands for the new joint from now on; the joint it stood for keeps
	// the table the scripts held under it.
	jointData* older = m_joints.lastOfName(name);
	record.newestOfName = true;
	record.mirror = mirror;
	try
	{
		m_joints.add(record);
	}
	catch (...)
	{
		// A physics joint without its record would be out of every script's reach.
		m_world->DestroyJoint(record.joint);
		throw;
	}
	if (older)
	{
		if (joints.isTable(name))
			older->mirror = joints.getTable(name);
		older->newestOfName = false;
	}
	joints.setTable(name, mirror);
	return 0;
}

int GameLua::setJointParameters(lua::LuaState* state)
{
	const lua::LuaTable table = state->toTable(-1);
	const lang::String name = table.getString("name");
	jointData* record = m_joints.firstOfName(name);
	if (!record)
		return 0;
	// The scripts' table of the name must be there. The joint the name stands for
	// writes into it, whichever table the scripts put there; an older namesake
	// writes its own.
	const lua::LuaTable current = m_objectsTable.getTable("joints").getTable(name);
	lua::LuaTable mirror = record->newestOfName ? current : record->mirror;
	// Nothing changes unless every number is one Box2D can take.
	const b2JointType jointType = record->joint->GetType();
	const ScriptNumbers numbers("joint", name);
	if (jointType == e_distanceJoint)
		checkKeys(numbers, table, s_springKeys);
	else if (jointType == e_revoluteJoint)
		checkKeys(numbers, table, s_revoluteKeys);
	else if (jointType == e_prismaticJoint)
		checkKeys(numbers, table, s_prismaticKeys);
	switch (jointType)
	{
	case e_revoluteJoint:
		setMotorAndLimits(static_cast<b2RevoluteJoint*>(record->joint), table, mirror,
			&b2RevoluteJoint::SetMaxMotorTorque);
		break;
	case e_prismaticJoint:
		setMotorAndLimits(static_cast<b2PrismaticJoint*>(record->joint), table, mirror,
			&b2PrismaticJoint::SetMaxMotorForce);
		break;
	case e_distanceJoint:
		if (table.isNumber("frequency"))
		{
			record->frequency = table.getNumber("frequency");
			mirror.setNumber("frequency", record->frequency);
		}
		if (table.isNumber("dampingRatio"))
		{
			record->dampingRatio = table.getNumber("dampingRatio");
			mirror.setNumber("dampingRatio", record->dampingRatio);
		}
		applySpring(static_cast<b2DistanceJoint*>(record->joint), record->frequency, record->dampingRatio);
		break;
	default:
		break;
	}
	return 0;
}

void GameLua::checkJointLimits(lang::String name)
{
	for (const jointData* record = m_joints.firstOfName(name); record; record = record->nextOfName())
	{
		b2Joint* joint = record->joint;
		if (joint->GetType() == e_revoluteJoint)
		{
			b2RevoluteJoint* revolute = static_cast<b2RevoluteJoint*>(joint);
			if (!revolute->IsLimitEnabled() || !revolute->IsMotorEnabled())
				continue;
			const float s = revolute->GetMotorSpeed();
			const float angle = revolute->GetJointAngle();
			const float speed = revolute->GetJointSpeed();
			const float upper = revolute->GetUpperLimit();
			const float lower = revolute->GetLowerLimit();
			const bool atUpper =
				angle >= upper || heldAtLimit(upper - angle, speed, s, b2_angularSlop, b2_angularSleepTolerance);
			const bool atLower =
				angle <= lower || heldAtLimit(angle - lower, speed, s, b2_angularSlop, b2_angularSleepTolerance);
			if ((s > 0.f && atUpper) || (s < 0.f && atLower))
				revolute->SetMotorSpeed(-s);
		}
		else if (joint->GetType() == e_prismaticJoint)
		{
			b2PrismaticJoint* prismatic = static_cast<b2PrismaticJoint*>(joint);
			const float s = prismatic->GetMotorSpeed();
			const float translation = prismatic->GetJointTranslation();
			const float speed = prismatic->GetJointSpeed();
			const bool driven = prismatic->IsLimitEnabled() && prismatic->IsMotorEnabled();
			// Moving out while limited and driven, it turns at the upper limit; in every
			// other case a joint moving in turns at the lower one. Only a limited, driven
			// joint is held there by the world.
			if (driven && s > 0.f)
			{
				const float upper = prismatic->GetUpperLimit();
				if (translation >= upper ||
					heldAtLimit(upper - translation, speed, s, b2_linearSlop, b2_linearSleepTolerance))
					prismatic->SetMotorSpeed(-s);
			}
			else if (s < 0.f)
			{
				const float lower = prismatic->GetLowerLimit();
				if (translation <= lower ||
					(driven && heldAtLimit(translation - lower, speed, s, b2_linearSlop, b2_linearSleepTolerance)))
					prismatic->SetMotorSpeed(-s);
			}
		}
	}
}

int GameLua::getJointAngle(lua::LuaState* state)
{
	const lang::String name = state->toString(1);
	const jointData* record = m_joints.lastOfName(name);
	if (!record || record->joint->GetType() != e_revoluteJoint)
	{
		state->pushNil();
		return 1;
	}
	state->pushNumber(static_cast<const b2RevoluteJoint*>(record->joint)->GetJointAngle());
	return 1;
}

void GameLua::destroyJointLua(lang::String name)
{
	jointData* record = m_joints.firstOfName(name);
	if (!record)
		return;
	if (m_world->IsLocked())
		refuseScriptCall(lang::Format("Joint {0} cannot be destroyed while the physics world steps", name));
	lua::LuaTable joints = m_objectsTable.getTable("joints");
	m_world->DestroyJoint(record->joint);
	removeJointRecord(record, joints);
}

void GameLua::removeJointRecord(jointData* record, lua::LuaTable& joints)
{
	const lang::String name = record->name;
	const bool newest = record->newestOfName;
	m_joints.remove(record);
	// objects.joints[name] belongs to the newest joint of the name: an older one
	// leaves it alone.
	if (!newest)
		return;
	// A joint of the same name that lives on keeps a table for the scripts and the
	// per-frame anchors; of several, the one made last, as when they were made.
	if (jointData* namesake = m_joints.lastOfName(name))
	{
		namesake->newestOfName = true;
		joints.setTable(name, namesake->mirror);
		return;
	}
	joints.remove(name);
}

void GameLua::refreshSprings(const b2Body* body)
{
	for (const b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next)
	{
		const jointData* record = JointList::of(edge->joint);
		if (!record || edge->joint->GetType() != e_distanceJoint)
			continue;
		applySpring(static_cast<b2DistanceJoint*>(edge->joint), record->frequency, record->dampingRatio);
	}
}
