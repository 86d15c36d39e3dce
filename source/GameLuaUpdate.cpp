// The script host's part of a frame: touches, the fixed physics steps, the drawn
// poses, the object states the scripts read, rolling sounds and the scripts' "update".
#include <GameLua.h>

#include "GameApp.h"
#include "ScriptNumbers.h"

#include <Particles.h>

#include <audio/common/AudioOutput.h>
#include <box2d/box2d.h>
#include <framework/App.h>
#include <game/Resources.h>
#include <gr/Context.h>
#include <lang/Debug.h>
#include <lang/OutOfMemoryException.h>
#include <lua/LuaException.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <new>

namespace
{

// The materials with a rolling sound, in the order the sounds are driven.
const int ROLLING_MATERIALS = 4;
const int s_rollingMaterialCodes[ROLLING_MATERIALS] = {
	GameLua::MATERIAL_WOOD, GameLua::MATERIAL_ROCK, GameLua::MATERIAL_LIGHT, GameLua::MATERIAL_SNOW};
const char* const s_rollingClips[ROLLING_MATERIALS] = {"wood_rolling", "rock_rolling", "light_rolling",
	"snowball_rolling"};
const int ROLLING_TRACK = 2;
const float ROLLING_VOLUME_FACTOR = 0.0025f;

const double ZOOM_STEP_FACTOR = 0.5;

const float STEP = 1.f / 30.f;
const int VELOCITY_ITERATIONS = 10;
const int POSITION_ITERATIONS = 10;
// Only the last two steps of a frame are recorded for the interpolation.
const float HISTORY_THRESHOLD = 2.f / 30.f;
// The single-precision reciprocal of STEP, as the drawn poses have always used.
const float INTERPOLATION_FACTOR = 29.999998f;
const float PI = 3.14159265f;

// What counts as moving for "hasMovingObjects": speed above 3 units a second, or a turn.
const float MOVING_SPEED_SQUARED = 9.f;
const float MOVING_ANGULAR_SPEED = 0.1f;
// Objects below this depth are "frozen" (fallen out of the level).
const float FROZEN_DEPTH = 20.f;

void recordPose(GameLua::RenderObjectData& record, int slot)
{
	const b2Transform& transform = record.body->GetTransform();
	record.history[slot] = GameLua::RenderObjectData::Pose{transform.p.x, transform.p.y, transform.q.GetAngle()};
}

void interpolatePose(GameLua::RenderObjectData& record, int slot, float alpha)
{
	const GameLua::RenderObjectData::Pose& current = record.history[slot];
	const GameLua::RenderObjectData::Pose& previous = record.history[slot == 0 ? 1 : 0];
	record.drawX = alpha * current.x + (1.f - alpha) * previous.x;
	record.drawY = alpha * current.y + (1.f - alpha) * previous.y;
	// The shorter way round: from 3.1 to -3.1 passes through pi, not through 0.
	float previousAngle = previous.angle;
	if (std::fabs(current.angle - previousAngle) >= PI)
		previousAngle += current.angle > previousAngle ? 2.f * PI : -2.f * PI;
	record.drawAngle = alpha * current.angle + (1.f - alpha) * previousAngle;
}

/**
 * Whether the solver may run on the body. One NaN spreads to every body it touches
 * within a step and can keep the time-of-impact loop from ending; a body beyond the
 * world's range has lost the precision its contacts need.
 */
bool withinWorld(const b2Body& body)
{
	const b2Vec2 p = body.GetPosition();
	const float limit = ScriptNumbers::MAX_LENGTH;
	return std::fabs(p.x) <= limit && std::fabs(p.y) <= limit && std::isfinite(body.GetAngle()) &&
		body.GetLinearVelocity().IsValid() && std::isfinite(body.GetAngularVelocity());
}

/** Runs action; a failure of it is kept in first, unless first holds one already, instead of raised. */
template <class Action>
void keepFirstFailure(std::exception_ptr& first, Action action)
{
	try
	{
		action();
	}
	catch (...)
	{
		if (!first)
			first = std::current_exception();
	}
}

// Memory that ran out, in Box2D's allocator or in a callback, ends the frame as the
// game's own failure; anything else goes on as it is.
[[noreturn]] void rethrowFailure(const std::exception_ptr& error)
{
	try
	{
		std::rethrow_exception(error);
	}
	catch (const std::bad_alloc&)
	{
		lang::throw_OutOfMemoryException();
	}
}

} // namespace

void GameLua::update(float dt)
{
	try
	{
		updateFrame(dt);
	}
	catch (...)
	{
		endFailedFrame();
	}
}

void GameLua::endFailedFrame()
{
	try
	{
		throw;
	}
	catch (const lang::OutOfMemoryException&)
	{
		m_memoryRanOut = true;
		throw;
	}
	catch (const std::bad_alloc&)
	{
		// Memory that runs out outside the step (a script table, a drawing list) is the
		// same shortage: the frame ends as the game's own failure, and the shut-down
		// gives the world back before it saves the settings.
		m_memoryRanOut = true;
		lang::throw_OutOfMemoryException();
	}
	catch (const lua::LuaException& e)
	{
		// So is the interpreter's "not enough memory", in a script or while the frame
		// fills the scripts' tables. A script's pcall may catch it and go on; one that
		// reaches here has ended the frame.
		if (!e.isOutOfMemory())
			throw;
		m_memoryRanOut = true;
		lang::throw_OutOfMemoryException();
	}
}

void GameLua::updateFrame(float dt)
{
	const GameApp* app = dynamic_cast<const GameApp*>(m_app);

	if (app && app->isAudioActive() && isTable("settings"))
	{
		lua::LuaTable settings = getTable("settings");
		audio::AudioOutput* output = m_resources->getAudioOutput();
		if (settings.isBoolean("audioEnabled") && settings.getBoolean("audioEnabled") && output && !output->isStarted())
			m_resources->startAudioOutput();
	}

	setNumber("screenWidth", static_cast<float>(m_context->width()));
	setNumber("screenHeight", static_cast<float>(m_context->height()));

	if (app && app->getWorldScale() != app->getPreviousWorldScale())
	{
		const double zoom = static_cast<double>(getNumber("zoomLevel")) +
			(static_cast<double>(app->getWorldScale()) - app->getPreviousWorldScale()) * ZOOM_STEP_FACTOR;
		setNumber("zoomLevel", static_cast<float>(zoom));
	}

	lua::LuaTable touches(m_state);
	const lang::Array<framework::TouchEvent>& list = m_app->touches();
	for (int i = 0; i < list.size(); ++i)
	{
		lua::LuaTable touch(m_state);
		touch.setNumber("x", static_cast<float>(list[i].x));
		touch.setNumber("y", static_cast<float>(list[i].y));
		// The whole identity as an unsigned number: a pointer printed with %d
		// loses its upper half, and two fingers could share a key.
		char key[32];
		snprintf(key, sizeof(key), "%" PRIuPTR, reinterpret_cast<uintptr_t>(list[i].id));
		touches.setTable(key, touch);
	}
	setTable("touches", touches);
	setNumber("touchcount", static_cast<float>(list.size()));

	if (m_physicsEnabled)
	{
		m_physicsAccumulator += dt;
		while (m_physicsAccumulator >= STEP)
		{
			// Taken before the step, so a step that ends the frame with an error is not owed again.
			m_physicsAccumulator -= STEP;
			stepWorld(STEP);
			m_buildMark.stepped();
			// The scripts built the level: the world steps with it.
			m_unsteppedCopy = lang::String();
			call("removeBlocks");
			for (auto it = m_objectMap.begin(); it != m_objectMap.end(); ++it)
			{
				RenderObjectData* record = it.value();
				if (!record->pendingVelocity)
					continue;
				// A non-zero velocity wakes a sleeping body in Box2D 2.4.1.
				if (record->body->GetType() != b2_staticBody)
					record->body->SetLinearVelocity(b2Vec2(record->pendingVelX, record->pendingVelY));
				record->pendingVelocity = false;
			}
			// A projectile is a bullet from the step after it was made, at every step:
			// made so only at the steps recorded for drawing, it would be one or not by
			// how the frames fell, and the same throw would end otherwise.
			const bool recorded = m_physicsAccumulator <= HISTORY_THRESHOLD;
			if (recorded)
				m_historySlot = m_historySlot == 0 ? 1 : 0;
			for (auto it = m_objectMap.begin(); it != m_objectMap.end(); ++it)
			{
				RenderObjectData* record = it.value();
				if (!record->body->IsAwake())
					continue;
				if (recorded)
					recordPose(*record, m_historySlot);
				if (record->isBird && record->body->GetMass() != 0.f)
					record->body->SetBullet(true);
			}
		}
		m_world->ClearForces();

		const float alpha = m_physicsAccumulator * INTERPOLATION_FACTOR;
		for (auto it = m_objectMap.begin(); it != m_objectMap.end(); ++it)
		{
			if (it.value()->body->IsAwake())
				interpolatePose(*it.value(), m_historySlot, alpha);
		}
	}

	// "removeBlocks" may have switched physics off.
	if (m_physicsEnabled)
	{
		float volumes[ROLLING_MATERIALS] = {0.f, 0.f, 0.f, 0.f};
		publishObjectStates(volumes);
		publishJointAnchors();
		playRollingSounds(volumes);
	}
	else
	{
		stopRollingSounds();
	}

	call<float, float>("update", dt, dt);

	// The scripts' "update" may have switched physics off; with menu particles on as
	// well, the particles move twice this frame.
	if (m_particles)
	{
		if (m_physicsEnabled)
			m_particles->update(dt, true);
		if (isBoolean("enableMenuParticles") && getBoolean("enableMenuParticles"))
			m_particles->update(dt, false);
	}
}

void GameLua::stepWorld(float step)
{
	removeStrayObjects();
	try
	{
		m_world->Step(step, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
	}
	catch (...)
	{
		rethrowFailure(std::current_exception());
	}
	// A level whose objects are heaped together beyond what the world takes plays on,
	// the pairs past the budget without contacts. It is said once, until the world
	// has been emptied.
	if (m_objectMap.size() == 0)
		m_worldCrowded = false;
	else if (m_world->IsCrowded() && !m_worldCrowded)
	{
		lang::Debug::printf("The physics world is crowded: its bodies are heaped together beyond what it takes, "
							"and some pass through each other\n");
		m_worldCrowded = true;
	}

	// The world is unlocked again: the objects the callbacks removed go now, and
	// then the first failure of a callback ends the frame.
	std::exception_ptr error = m_contactError;
	m_contactError = nullptr;
	for (int i = 0; i < m_queuedRemovals.size(); ++i)
	{
		const lang::String name = m_queuedRemovals[i];
		// A removal that fails leaves its object in the world, no longer waiting.
		if (RenderObjectData* record = findObject(name))
			record->removalQueued = false;
		keepFirstFailure(error, [&] { removeObjectNow(name); });
	}
	m_queuedRemovals.clear();
	// A body the step carried out of range goes now as well, so that the scripts,
	// and a level they save, only ever see what a level may hold. A failure here
	// comes after the step's own.
	keepFirstFailure(error, [&] { removeStrayObjects(); });
	if (error)
		rethrowFailure(error);
}

void GameLua::removeStrayObjects()
{
	// Collected first: a removal changes the table being walked.
	lang::Array<RenderObjectData*> strays;
	for (auto it = m_objectMap.begin(); it != m_objectMap.end(); ++it)
	{
		if (!withinWorld(*it.value()->body))
			strays.add(it.value());
	}
	// They go in the order of their names, not in that of the table: the order of
	// removals steers where the world puts what it makes next.
	std::sort(strays.begin(), strays.end(),
		[](const RenderObjectData* a, const RenderObjectData* b) { return a->name < b->name; });
	// Every stray is tried, so one that cannot go keeps no other in the world; the
	// first failure is raised after them.
	std::exception_ptr error;
	for (RenderObjectData* record : strays)
	{
		// Its joints go with it, so nothing it was tied to is pulled after it. Once
		// it is gone the scripts see it as an object fallen out of the level.
		const lang::String name = record->name;
		lua::LuaTable table = record->table;
		keepFirstFailure(error, [&] {
			removeObjectNow(name);
			lang::Debug::printf("Object %s left the world's range and is removed\n", name.c_str());
			table.setBoolean("frozen", true);
		});
	}
	if (error)
		std::rethrow_exception(error);
}

void GameLua::publishObjectStates(float* volumes)
{
	bool hasMoving = false;
	bool hasAwake = false;
	bool zeroTolerance = false;

	for (auto it = m_objectMap.begin(); it != m_objectMap.end(); ++it)
	{
		RenderObjectData* record = it.value();
		b2Body* body = record->body;
		const bool awake = body->IsAwake();
		if (record->wasAwake || awake)
		{
			record->table.setNumber("x", record->drawX);
			record->table.setNumber("y", record->drawY);
			const float mass = body->GetMass();
			if (mass > 0.f &&
				(record->drawY > FROZEN_DEPTH || record->drawX < static_cast<float>(m_levelMinX) ||
					record->drawX > static_cast<float>(m_levelMaxX)))
				record->table.setBoolean("frozen", true);

			const b2Vec2 velocity = body->GetLinearVelocity();
			const float speedSquared = velocity.LengthSquared();
			const float angularVelocity = body->GetAngularVelocity();
			if (speedSquared > 0.f && !record->isBird)
				zeroTolerance = true;
			// A turn either way counts: a body spinning at -5 rad/s is moving.
			if (speedSquared > MOVING_SPEED_SQUARED || std::fabs(angularVelocity) > MOVING_ANGULAR_SPEED)
				hasMoving = true;

			if (record->isBird)
			{
				record->table.setNumber("xVel", velocity.x);
				record->table.setNumber("yVel", velocity.y);
				record->table.setNumber("angle", record->drawAngle);
			}
			else if (record->rolling)
			{
				const float volume =
					b2Min(1.f, record->radius * mass * ROLLING_VOLUME_FACTOR * std::fabs(angularVelocity));
				for (int m = 0; m < ROLLING_MATERIALS; ++m)
				{
					if (record->materialCode == s_rollingMaterialCodes[m] && volume > volumes[m])
						volumes[m] = volume;
				}
			}
			hasAwake = true;
		}
		record->wasAwake = awake;
	}

	setBoolean("hasMovingObjects", hasMoving);
	setBoolean("hasAwakeObjects", hasAwake);
	setBoolean("hasMovingObjectsZeroTolerance", zeroTolerance);
}

void GameLua::publishJointAnchors()
{
	// The newest joint of a name writes whatever table the scripts keep under it in
	// objects.joints; one they took away is left alone, and the frame goes on. An
	// older namesake writes only its own mirror.
	lua::LuaTable joints;
	const bool hasJoints = !m_joints.empty() && m_objectsTable.isTable("joints");
	if (hasJoints)
		joints = m_objectsTable.getTable("joints");
	for (jointData* record = m_joints.first(); record; record = record->next())
	{
		const jointData& joint = *record;
		// Type 2 joints keep the anchors their table was given.
		if (joint.coordType == 2 || (joint.newestOfName && !(hasJoints && joints.isTable(joint.name))))
			continue;
		const b2Vec2 a = joint.joint->GetAnchorA();
		const b2Vec2 b = joint.joint->GetAnchorB();
		lua::LuaTable table = joint.newestOfName ? joints.getTable(joint.name) : joint.mirror;
		table.setNumber("x1", a.x);
		table.setNumber("y1", a.y);
		table.setNumber("x2", b.x);
		table.setNumber("y2", b.y);
	}
}

void GameLua::playRollingSounds(const float* volumes)
{
	// Without an audio output (no sound device) there is nothing to play or stop.
	audio::AudioOutput* output = m_resources->getAudioOutput();
	if (!output)
		return;
	int* const clips[ROLLING_MATERIALS] = {&m_woodRollingClip, &m_rockRollingClip, &m_lightRollingClip,
		&m_snowRollingClip};
	for (int m = 0; m < ROLLING_MATERIALS; ++m)
	{
		if (volumes[m] > 0.f)
		{
			if (!m_resources->isAudioPlaying(s_rollingClips[m]))
				*clips[m] = m_resources->playAudio(s_rollingClips[m], volumes[m], true, ROLLING_TRACK);
			else
				output->setClipVolume(*clips[m], volumes[m]);
		}
		else
		{
			m_resources->stopAudio(s_rollingClips[m]);
		}
	}
}

void GameLua::stopRollingSounds()
{
	const float silence[ROLLING_MATERIALS] = {0.f, 0.f, 0.f, 0.f};
	playRollingSounds(silence);
}
