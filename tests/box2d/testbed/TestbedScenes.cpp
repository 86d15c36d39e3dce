/*
 * Runs a chosen testbed scene by a fixed recipe and turns the world it leaves into bits that can
 * be compared exactly. Scenes are addressed by their index in one sorted table, which counting,
 * naming, finding and constructing share. A SceneRun owns the Test it makes from that table;
 * bodyBits and hashOf then read its world between steps.
 */
#include "TestbedScenes.h"

#include <support/FloatBits.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace box2dtestbed
{

namespace
{

// The scene's world is the testbed's protected member: a class derived from Test may name
// it, and hands out a pointer to it.
struct TestMembers : Test
{
	static b2World* Test::*world() { return &TestMembers::m_world; }
};

std::vector<const TestEntry*> sortedEntries()
{
	std::vector<const TestEntry*> entries;
	for (int i = 0; i < g_testCount; ++i)
		entries.push_back(&g_testEntries[i]);
	std::sort(entries.begin(), entries.end(), [](const TestEntry* a, const TestEntry* b) {
		const int category = std::strcmp(a->category, b->category);
		return category != 0 ? category < 0 : std::strcmp(a->name, b->name) < 0;
	});
	return entries;
}

const std::vector<const TestEntry*>& entries()
{
	// Sorted on the first call and kept, so the scenes must be registered by then; one added later
	// would get no index.
	static const std::vector<const TestEntry*> sorted = sortedEntries();
	return sorted;
}

} // namespace

int sceneCount()
{
	return static_cast<int>(entries().size());
}

std::string sceneName(int index)
{
	const TestEntry* entry = entries().at(static_cast<size_t>(index));
	return std::string(entry->category) + "/" + entry->name;
}

int findScene(const std::string& name)
{
	for (int i = 0; i < sceneCount(); ++i)
	{
		if (sceneName(i) == name)
			return i;
	}
	return -1;
}

bool firesBullet(int step)
{
	return step % 60 == 30;
}

SceneRun::SceneRun(int index, bool draw)
{
	// The testbed never seeds rand(): its first scene starts from the generator's first number.
	std::srand(1);
	// at() checks the range: the -1 of findScene becomes a huge size_t and throws
	// std::out_of_range.
	m_test = entries().at(static_cast<size_t>(index))->createFcn();
	m_settings.m_drawShapes = draw;
	m_settings.m_drawJoints = draw;
}

SceneRun::~SceneRun()
{
	delete m_test;
}

void SceneRun::step()
{
	// m_steps still counts the steps already done, so the first bullet goes off at 30, before the
	// 31st step, and the next at 90.
	if (firesBullet(m_steps))
		m_test->LaunchBomb();
	m_test->Step(m_settings);
	++m_steps;
}

const b2World& SceneRun::world() const
{
	return *(m_test->*TestMembers::world());
}

using testsupport::bitsOf;

std::vector<BodyBits> bodyBits(const b2World& world)
{
	std::vector<BodyBits> bodies;
	for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
	{
		const b2Vec2 p = body->GetPosition();
		bodies.push_back(BodyBits{bitsOf(p.x), bitsOf(p.y), bitsOf(body->GetAngle())});
	}
	return bodies;
}

uint64_t hashOf(const std::vector<BodyBits>& bodies)
{
	uint64_t hash = 0xcbf29ce484222325ull;
	const auto add = [&hash](uint32_t word) {
		// The shifts take the low byte first, so the hash does not depend on the machine's byte
		// order.
		for (int i = 0; i < 4; ++i)
		{
			hash ^= (word >> (8 * i)) & 0xffu;
			hash *= 0x100000001b3ull;
		}
	};
	add(static_cast<uint32_t>(bodies.size()));
	for (const BodyBits& body : bodies)
	{
		add(body.x);
		add(body.y);
		add(body.angle);
	}
	return hash;
}

} // namespace box2dtestbed
