// Box2D's testbed scenes as a module of their own, around the Box2D it is linked with
// (TestbedModule.h).
#include "TestbedModule.h"

#include "TestbedScenes.h"

#include <string>
#include <vector>

namespace
{

using box2dtestbed::SceneRun;

int sceneCount()
{
	return box2dtestbed::sceneCount();
}

const char* sceneName(int scene)
{
	static const std::vector<std::string> names = [] {
		std::vector<std::string> all;
		for (int i = 0; i < box2dtestbed::sceneCount(); ++i)
			all.push_back(box2dtestbed::sceneName(i));
		return all;
	}();
	return names.at(static_cast<size_t>(scene)).c_str();
}

void* start(int scene)
{
	return new SceneRun(scene, false);
}

void step(void* run)
{
	static_cast<SceneRun*>(run)->step();
}

void finish(void* run)
{
	delete static_cast<SceneRun*>(run);
}

const ZoBox2DTestbed s_testbed = {sceneCount, sceneName, start, step, finish};

} // namespace

extern "C" __attribute__((visibility("default"))) const ZoBox2DTestbed* zo_box2d_testbed()
{
	return &s_testbed;
}
