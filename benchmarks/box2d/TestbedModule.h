#ifndef BOX2DBENCH_TESTBEDMODULE_H
#define BOX2DBENCH_TESTBEDMODULE_H

// What a module of Box2D's testbed scenes (TestbedModule.cpp, built against one Box2D
// library) offers the process that loads it: the module holds its own Box2D, so two of
// them, each against another library, live in one process side by side.
extern "C"
{

struct ZoBox2DTestbed
{
	int (*sceneCount)();
	/** "<category>/<name>", as the testbed's menu shows it. */
	const char* (*sceneName)(int scene);
	/** The scene made as the testbed makes it, drawing off (tests/box2d/testbed/TestbedScenes.h). */
	void* (*start)(int scene);
	/** Steps it once with the testbed's settings, the bullet fired every 60 steps from the 30th. */
	void (*step)(void* run);
	void (*finish)(void* run);
};

/** The function each module exports under this name. */
typedef const ZoBox2DTestbed* (*ZoBox2DTestbedEntry)();
#define ZO_BOX2D_TESTBED_ENTRY "zo_box2d_testbed"

}

#endif
