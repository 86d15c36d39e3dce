// Runs a scene (Scenes.cpp) for some seeds and prints what every step left, so that two
// builds of this program against two Box2D libraries can be compared line by line.
//
//   box2d-scenes <scene> <first seed> <seed count>
//     one line a step: "<seed> <step> <bodies> <contacts> <contact set> <events> <event set>",
//     each a 64-bit hash: the bodies' positions, angles, velocities and awake flags, bit
//     for bit; the contacts in the world's list order; the same contacts sorted; the
//     listener's begin and end events (those of the step and of the changes before it) in
//     the order they came; the same events sorted.
//   box2d-scenes <scene> <seed> --detail <last step>
//     the same things spelt out, a line each, up to the last step.
//   box2d-scenes <scene> <seed> --bodies <step>
//     "<body> <x> <y>" for each dynamic body after the step, the place in decimals.
#include "Scene.h"

#include <support/FloatBits.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using box2dscenes::Scene;


using testsupport::bitsOf;

/** FNV-1a over 32-bit words. */
class Hash
{
public:
	void add(uint32_t word)
	{
		for (int i = 0; i < 4; ++i)
		{
			m_value ^= (word >> (8 * i)) & 0xffu;
			m_value *= 0x100000001b3ull;
		}
	}
	unsigned long long value() const { return m_value; }

private:
	unsigned long long m_value = 0xcbf29ce484222325ull;
};

// A contact or an event, by the bodies' numbers and the fixtures' children.
using ContactKey = std::tuple<int, int, int, int, int>;

ContactKey keyOf(const b2Contact* contact, int flag)
{
	return ContactKey(Scene::numberOf(contact->GetFixtureA()->GetBody()), contact->GetChildIndexA(),
		Scene::numberOf(contact->GetFixtureB()->GetBody()), contact->GetChildIndexB(), flag);
}

void addKey(Hash& hash, const ContactKey& key)
{
	hash.add(static_cast<uint32_t>(std::get<0>(key)));
	hash.add(static_cast<uint32_t>(std::get<1>(key)));
	hash.add(static_cast<uint32_t>(std::get<2>(key)));
	hash.add(static_cast<uint32_t>(std::get<3>(key)));
	hash.add(static_cast<uint32_t>(std::get<4>(key)));
}

/** Notes the begin and end events, then lets the scene act. */
class Recorder : public b2ContactListener
{
public:
	explicit Recorder(Scene& scene) : m_scene(scene) {}

	std::vector<ContactKey> events;

	void BeginContact(b2Contact* contact) override
	{
		events.push_back(keyOf(contact, 1));
		m_scene.runOnBegin(contact);
	}
	void EndContact(b2Contact* contact) override { events.push_back(keyOf(contact, 0)); }

private:
	Scene& m_scene;
};

struct BodyState
{
	int number;
	uint32_t bits[6];
	bool awake;
};

std::vector<BodyState> bodyStates(const Scene& scene)
{
	std::vector<BodyState> states;
	for (const b2Body* body : scene.bodies())
	{
		if (!body)
			continue;
		const b2Vec2 p = body->GetPosition();
		const b2Vec2 v = body->GetLinearVelocity();
		states.push_back(BodyState{Scene::numberOf(body),
			{bitsOf(p.x), bitsOf(p.y), bitsOf(body->GetAngle()), bitsOf(v.x), bitsOf(v.y), bitsOf(body->GetAngularVelocity())},
			body->IsAwake()});
	}
	return states;
}

std::vector<ContactKey> contactsInOrder(b2World& world)
{
	std::vector<ContactKey> contacts;
	for (const b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext())
		contacts.push_back(keyOf(contact, contact->IsTouching() ? 1 : 0));
	return contacts;
}

// Runs the scene for one seed; after each step up to lastStep, 'report' gets the step's record.
template <typename Report>
void run(const box2dscenes::SceneKind& kind, uint32_t seed, int lastStep, Report report)
{
	Scene scene(seed);
	Recorder recorder(scene);
	scene.world.SetContactListener(&recorder);
	box2dscenes::buildScene(kind, scene);
	for (int step = 0; step <= lastStep; ++step)
	{
		scene.runBeforeStep(step);
		box2dscenes::stepScene(kind, scene);
		report(step, scene, recorder.events);
		recorder.events.clear();
	}
	scene.world.SetContactListener(nullptr);
}

void printDigests(const box2dscenes::SceneKind& kind, uint32_t seed)
{
	run(kind, seed, kind.steps - 1, [seed](int step, Scene& scene, const std::vector<ContactKey>& events) {
		Hash bodies;
		for (const BodyState& state : bodyStates(scene))
		{
			bodies.add(static_cast<uint32_t>(state.number));
			for (uint32_t bits : state.bits)
				bodies.add(bits);
			bodies.add(state.awake ? 1u : 0u);
		}
		std::vector<ContactKey> contacts = contactsInOrder(scene.world);
		Hash inOrder;
		for (const ContactKey& key : contacts)
			addKey(inOrder, key);
		std::sort(contacts.begin(), contacts.end());
		Hash sorted;
		for (const ContactKey& key : contacts)
			addKey(sorted, key);
		Hash eventHash;
		for (const ContactKey& key : events)
			addKey(eventHash, key);
		std::vector<ContactKey> sortedEvents = events;
		std::sort(sortedEvents.begin(), sortedEvents.end());
		Hash eventSet;
		for (const ContactKey& key : sortedEvents)
			addKey(eventSet, key);
		std::printf("%u %d %016llx %016llx %016llx %016llx %016llx\n", seed, step, bodies.value(), inOrder.value(),
			sorted.value(), eventHash.value(), eventSet.value());
	});
}

void printDetail(const box2dscenes::SceneKind& kind, uint32_t seed, int lastStep)
{
	const auto printKey = [](int step, const char* what, const ContactKey& key) {
		std::printf("step %d %s %d.%d %d.%d %d\n", step, what, std::get<0>(key), std::get<1>(key), std::get<2>(key),
			std::get<3>(key), std::get<4>(key));
	};
	run(kind, seed, lastStep, [&](int step, Scene& scene, const std::vector<ContactKey>& events) {
		for (const BodyState& state : bodyStates(scene))
		{
			std::printf("step %d body %d x %08x y %08x angle %08x vx %08x vy %08x w %08x awake %d\n", step, state.number,
				state.bits[0], state.bits[1], state.bits[2], state.bits[3], state.bits[4], state.bits[5], state.awake ? 1 : 0);
		}
		for (const ContactKey& key : contactsInOrder(scene.world))
			printKey(step, "contact", key);
		for (const ContactKey& key : events)
			printKey(step, std::get<4>(key) ? "begin" : "end", key);
	});
}

void printBodies(const box2dscenes::SceneKind& kind, uint32_t seed, int lastStep)
{
	run(kind, seed, lastStep, [lastStep](int step, Scene& scene, const std::vector<ContactKey>&) {
		if (step != lastStep)
			return;
		for (const b2Body* body : scene.bodies())
		{
			if (body && body->GetType() == b2_dynamicBody)
				std::printf("%d %.9g %.9g\n", Scene::numberOf(body), body->GetPosition().x, body->GetPosition().y);
		}
	});
}

int usage()
{
	std::fprintf(stderr, "usage: box2d-scenes <scene> <first seed> <seed count>\n"
						 "       box2d-scenes <scene> <seed> --detail <last step>\n"
						 "       box2d-scenes <scene> <seed> --bodies <step>\nscenes:");
	for (const auto& kind : box2dscenes::sceneKinds())
		std::fprintf(stderr, " %s", kind.name);
	std::fprintf(stderr, "\n");
	return 2;
}

} // namespace

int main(int argc, char** argv)
{
	const box2dscenes::SceneKind* kind = argc >= 4 ? box2dscenes::findSceneKind(argv[1]) : nullptr;
	if (!kind)
		return usage();
	const uint32_t seed = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
	if (argc == 5 && std::strcmp(argv[3], "--detail") == 0)
	{
		printDetail(*kind, seed, std::min(std::atoi(argv[4]), kind->steps - 1));
		return 0;
	}
	if (argc == 5 && std::strcmp(argv[3], "--bodies") == 0)
	{
		printBodies(*kind, seed, std::min(std::atoi(argv[4]), kind->steps - 1));
		return 0;
	}
	if (argc != 4)
		return usage();
	const uint32_t count = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
	for (uint32_t i = 0; i < count; ++i)
		printDigests(*kind, seed + i);
	return 0;
}
