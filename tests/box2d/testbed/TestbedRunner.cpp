// Runs Box2D's testbed scenes headless (TestbedScenes.h) and prints what each step left,
// so that two builds of this program against two Box2D libraries can be compared line by
// line.
//
//   box2d-testbed --list
//     the scenes, a line each: "<category>/<name>".
//   box2d-testbed <steps> [<scene>...]
//     for each scene (every scene when none is named), one line a step:
//     "<scene> <step> <hash>", the hash of every body's position and angle, bit for bit.
//   box2d-testbed <steps> <scene> --bodies
//     after the last step, "<body> <x> <y> <angle>" for every body in the world's list
//     order, the bits in hexadecimal.
#include "TestbedScenes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using box2dtestbed::SceneRun;

int usage()
{
	std::fprintf(stderr, "usage: box2d-testbed --list\n"
						 "       box2d-testbed <steps> [<scene>...]\n"
						 "       box2d-testbed <steps> <scene> --bodies\n");
	return 2;
}

void printSteps(int scene, int steps)
{
	const std::string name = box2dtestbed::sceneName(scene);
	SceneRun run(scene, true);
	while (run.steps() < steps)
	{
		run.step();
		std::printf("%s %d %016llx\n", name.c_str(), run.steps(),
			static_cast<unsigned long long>(box2dtestbed::hashOf(box2dtestbed::bodyBits(run.world()))));
	}
}

void printBodies(int scene, int steps)
{
	SceneRun run(scene, true);
	while (run.steps() < steps)
		run.step();
	int number = 0;
	for (const box2dtestbed::BodyBits& body : box2dtestbed::bodyBits(run.world()))
		std::printf("%d %08x %08x %08x\n", number++, body.x, body.y, body.angle);
}

} // namespace

int main(int argc, char** argv)
{
	if (argc == 2 && std::strcmp(argv[1], "--list") == 0)
	{
		for (int i = 0; i < box2dtestbed::sceneCount(); ++i)
			std::printf("%s\n", box2dtestbed::sceneName(i).c_str());
		return 0;
	}
	if (argc < 2)
		return usage();
	const int steps = std::atoi(argv[1]);
	if (steps <= 0)
		return usage();
	std::vector<int> scenes;
	bool bodies = false;
	for (int i = 2; i < argc; ++i)
	{
		if (std::strcmp(argv[i], "--bodies") == 0)
		{
			bodies = true;
			continue;
		}
		const int scene = box2dtestbed::findScene(argv[i]);
		if (scene < 0)
		{
			std::fprintf(stderr, "box2d-testbed: no scene %s\n", argv[i]);
			return 2;
		}
		scenes.push_back(scene);
	}
	if (bodies)
	{
		if (scenes.size() != 1)
			return usage();
		printBodies(scenes[0], steps);
		return 0;
	}
	if (scenes.empty())
	{
		for (int i = 0; i < box2dtestbed::sceneCount(); ++i)
			scenes.push_back(i);
	}
	for (int scene : scenes)
		printSteps(scene, steps);
	return 0;
}
