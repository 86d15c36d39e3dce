/*
 * Builds and steps small Box2D worlds whose random content comes from one seeded generator, so the
 * order of draws decides what a scene holds. Bodies made through add are numbered by their slot in
 * m_bodies, and that number travels in the body's user data. A kind is looked up by name, built
 * once into a fresh Scene, then stepped with the same kind, since gravity and step length both
 * depend on it.
 */
#include "Scene.h"

#include <cstring>

namespace box2dscenes
{

Scene::Scene(uint32_t seed) : world(b2Vec2(0.0f, -10.0f)), m_random(seed)
{
}

float Scene::uniform(float low, float high)
{
	// Drawn by hand: the standard distributions may differ between library versions.
	const float unit = static_cast<float>(m_random() >> 8) / static_cast<float>(1u << 24);
	return low + (high - low) * unit;
}

int Scene::integer(int low, int high)
{
	// Both ends are included: for 2..5 the span is 4, so a draw of 7 leaves 3 and gives 5. A high
	// of low - 1 would divide by zero.
	return low + static_cast<int>(m_random() % static_cast<uint32_t>(high - low + 1));
}

bool Scene::chance(float probability)
{
	return uniform(0.0f, 1.0f) < probability;
}

b2Body* Scene::add(const b2BodyDef& def, const b2Shape& shape, float density)
{
	b2BodyDef numbered = def;
	// Replaces any user data the caller set; the size before push_back is the new body's index.
	numbered.userData.pointer = m_bodies.size();
	b2Body* body = world.CreateBody(&numbered);
	body->CreateFixture(&shape, density);
	m_bodies.push_back(body);
	return body;
}

b2Body* Scene::add(b2BodyType type, const b2Vec2& position, const b2Shape& shape, float density)
{
	b2BodyDef def;
	def.type = type;
	def.position = position;
	return add(def, shape, density);
}

b2Body* Scene::box(b2BodyType type, const b2Vec2& centre, float halfWidth, float halfHeight, float angle)
{
	b2BodyDef def;
	def.type = type;
	def.position = centre;
	def.angle = angle;
	b2PolygonShape shape;
	shape.SetAsBox(halfWidth, halfHeight);
	return add(def, shape);
}

b2Body* Scene::disc(b2BodyType type, const b2Vec2& centre, float radius, const b2Vec2& velocity)
{
	b2BodyDef def;
	def.type = type;
	def.position = centre;
	def.linearVelocity = velocity;
	b2CircleShape shape;
	shape.m_radius = radius;
	return add(def, shape);
}

b2Body* Scene::addShape(const b2Vec2& position, float size)
{
	b2BodyDef def;
	def.type = b2_dynamicBody;
	def.position = position;
	// Changing the number or order of draws here alters everything drawn later from the same seed.
	def.angle = uniform(-1.0f, 1.0f);
	if (chance(0.5f))
	{
		b2CircleShape circle;
		circle.m_radius = 0.5f * size;
		return add(def, circle);
	}
	b2PolygonShape box;
	box.SetAsBox(0.5f * size * uniform(0.5f, 1.0f), 0.5f * size * uniform(0.5f, 1.0f));
	return add(def, box);
}

void Scene::destroy(b2Body* body)
{
	// The slot is emptied, not erased, so later bodies keep their numbers; the number must be read
	// before DestroyBody frees the body.
	m_bodies[static_cast<size_t>(numberOf(body))] = nullptr;
	world.DestroyBody(body);
}

int Scene::numberOf(const b2Body* body)
{
	return static_cast<int>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

void Scene::runBeforeStep(int step)
{
	for (const auto& action : m_beforeStep)
		action(step);
}

void Scene::runOnBegin(b2Contact* contact)
{
	for (const auto& action : m_onBegin)
		action(contact);
}

const SceneKind* findSceneKind(const char* name)
{
	for (const auto& kind : sceneKinds())
	{
		if (std::strcmp(kind.name, name) == 0)
			return &kind;
	}
	return nullptr;
}

void buildScene(const SceneKind& kind, Scene& scene)
{
	if (kind.gameWorld)
		scene.world.SetGravity(b2Vec2(0.0f, 20.0f));
	kind.build(scene);
}

void stepScene(const SceneKind& kind, Scene& scene)
{
	// The testbed's steps, or the game's.
	if (kind.gameWorld)
		scene.world.Step(1.0f / 30.0f, 10, 10);
	else
		scene.world.Step(1.0f / 60.0f, 8, 3);
}

} // box2dscenes
