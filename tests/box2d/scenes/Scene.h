#ifndef BOX2DSCENES_SCENE_H
#define BOX2DSCENES_SCENE_H

#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace box2dscenes
{

/**
 * A world a scene builds and changes between steps, the same way for the same seed
 * whichever Box2D it is compiled against. Every body gets a number when it is made,
 * in the order made; what the runner prints names bodies by these numbers.
 */
class Scene
{
public:
	explicit Scene(uint32_t seed);

	b2World world;

	/** A number in [low, high) from the scene's own generator. */
	float uniform(float low, float high);
	/** An integer in [low, high]. */
	int integer(int low, int high);
	/** True with the given chance. */
	bool chance(float probability);

	/** A body with one fixture of the shape. */
	b2Body* add(const b2BodyDef& def, const b2Shape& shape, float density = 1.0f);
	b2Body* add(b2BodyType type, const b2Vec2& position, const b2Shape& shape, float density = 1.0f);
	/** A body with one box, or one disc (moving at the velocity), of the sizes given. */
	b2Body* box(b2BodyType type, const b2Vec2& centre, float halfWidth, float halfHeight, float angle = 0.0f);
	b2Body* disc(b2BodyType type, const b2Vec2& centre, float radius, const b2Vec2& velocity = b2Vec2_zero);
	/** A box or circle of about the given size, at random, dynamic. */
	b2Body* addShape(const b2Vec2& position, float size);
	void destroy(b2Body* body);

	/** The living bodies, by number (null where destroyed). */
	const std::vector<b2Body*>& bodies() const { return m_bodies; }
	static int numberOf(const b2Body* body);

	/** What happens before step 'step' (0 for the first); every action, in the order added. */
	void beforeStep(std::function<void(int step)> action) { m_beforeStep.push_back(std::move(action)); }
	/** What the contact listener does, inside the step, after the event is noted. */
	void onBegin(std::function<void(b2Contact*)> action) { m_onBegin.push_back(std::move(action)); }

	void runBeforeStep(int step);
	void runOnBegin(b2Contact* contact);

private:
	std::mt19937 m_random;
	std::vector<b2Body*> m_bodies;
	std::vector<std::function<void(int)>> m_beforeStep;
	std::vector<std::function<void(b2Contact*)>> m_onBegin;
};

/**
 * A scene's name, its number of steps, and how it is built; its steps are the testbed's
 * (1/60 s, 8 velocity and 3 position iterations) or the game's (1/30 s, 10 and 10; the
 * scene's gravity is the game's too, down the y axis).
 */
struct SceneKind
{
	const char* name;
	int steps;
	std::function<void(Scene&)> build;
	bool gameWorld = false;
};

/** Every scene the runner knows (Scenes.cpp), and the one of the name, or null. */
const std::vector<SceneKind>& sceneKinds();
const SceneKind* findSceneKind(const char* name);

/** Builds the scene of the kind, in the game's gravity if it is a game world. */
void buildScene(const SceneKind& kind, Scene& scene);
/** One step of the scene, after what happens before it. */
void stepScene(const SceneKind& kind, Scene& scene);

} // box2dscenes

#endif
