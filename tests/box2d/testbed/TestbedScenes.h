#ifndef BOX2DTESTBED_TESTBEDSCENES_H
#define BOX2DTESTBED_TESTBEDSCENES_H

#include "settings.h"
#include "test.h"

#include <cstdint>
#include <string>
#include <vector>

namespace box2dtestbed
{

/** The scenes of Box2D's testbed built in, in the testbed's menu order (category, then name). */
int sceneCount();
/** "<category>/<name>", as the testbed's menu shows it. */
std::string sceneName(int index);
/** The scene's index, or -1 when there is no such scene. */
int findScene(const std::string& name);

/** Before these steps the testbed's bullet is fired (Test::LaunchBomb, the space bar): every 60th from the 30th. */
bool firesBullet(int step);

/**
 * One scene as the testbed runs it: made the way the testbed makes its first scene (the C
 * generator unseeded), stepped with the testbed's settings (60 Hz, 8 velocity and 3 position
 * iterations, warm starting, continuous and sleep on) and the bullet fired as firesBullet says.
 * Drawing off leaves out what the scene and the world would draw (the stand-ins show nothing).
 */
class SceneRun
{
public:
	SceneRun(int index, bool draw);
	~SceneRun();
	SceneRun(const SceneRun&) = delete;
	SceneRun& operator=(const SceneRun&) = delete;

	void step();
	/** Steps taken so far. */
	int steps() const { return m_steps; }
	const b2World& world() const;

private:
	Test* m_test;
	Settings m_settings;
	int m_steps = 0;
};

/** A body's position and angle, as bits. */
struct BodyBits
{
	uint32_t x, y, angle;
};

/** Every body of the world, in the world's list order. */
std::vector<BodyBits> bodyBits(const b2World& world);
/** A 64-bit hash (FNV-1a) of the bodies' bits and of their count. */
uint64_t hashOf(const std::vector<BodyBits>& bodies);

} // namespace box2dtestbed

#endif
