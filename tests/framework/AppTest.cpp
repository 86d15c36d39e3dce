/*
 * Checks the application base class through a recording subclass: its touch list, key flags and
 * names, the global slot for the current application, configuration defaults and path building.
 * Constructing an application fills the slot, and deleteApp empties it and also resets the root
 * paths of the data streams. The slot and the roots are shared by the whole process, and one test
 * expects the slot to be empty at its start, so no test may leave an application behind.
 */
#include "support/FakeOSInterface.h"
#include "support/RecordingApp.h"
#include <framework/App.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <gtest/gtest.h>
#include <set>
#include <string>

using framework::App;
using framework::TouchEvent;
using frameworktest::RecordingApp;

namespace
{

// Makes a touch identity out of a small number. The address belongs to no object, so it may be
// compared and printed but not read through.
const void* finger(int n)
{
	return reinterpret_cast<const void*>(static_cast<uintptr_t>(n));
}

// Writes the touches in list order, each as "id@x,y" with a space after it, so that one string
// comparison covers identity, position and order.
std::string ids(const App& app)
{
	std::string text;
	for (const TouchEvent& t : app.touches())
		text += std::to_string(reinterpret_cast<uintptr_t>(t.id)) + "@" + std::to_string(t.x) + "," +
			std::to_string(t.y) + " ";
	return text;
}

} // namespace

TEST(AppTest, TouchListKeepsBeginOrderThroughMovesAndEnds)
{
	RecordingApp app;
	app.touchBegan(TouchEvent(finger(1), 10, 11));
	app.touchBegan(TouchEvent(finger(2), 20, 21));
	app.touchBegan(TouchEvent(finger(3), 30, 31));
	// A move updates the entry where it stands: finger 2 stays second instead of going to the end
	// of the list.
	app.touchMoved(TouchEvent(finger(2), 25, 26));
	EXPECT_EQ("1@10,11 2@25,26 3@30,31 ", ids(app));

	// An end is matched by the finger alone, as its position (0, 0) differs from the stored (25,
	// 26).
	app.touchEnded(TouchEvent(finger(2), 0, 0));
	EXPECT_EQ("1@10,11 3@30,31 ", ids(app));
	app.touchEnded(TouchEvent(finger(3), 0, 0));
	EXPECT_EQ("1@10,11 ", ids(app));
}

TEST(AppTest, MovesAndEndsOfUnknownFingersChangeNothing)
{
	RecordingApp app;
	app.touchBegan(TouchEvent(finger(1), 10, 11));
	// Finger 9 never began, so its move must not add an entry and its end must not take finger 1
	// away.
	app.touchMoved(TouchEvent(finger(9), 99, 99));
	app.touchEnded(TouchEvent(finger(9), 99, 99));
	EXPECT_EQ("1@10,11 ", ids(app));
}

TEST(AppTest, ActivationForgetsKeysAndTouchesEitherWay)
{
	// Both directions have to clear the state: a key or finger held across the change would
	// otherwise count as down for as long as its release does not arrive.
	for (bool active : {true, false})
	{
		RecordingApp app;
		app.setKeyDown(App::KEY_LBUTTON, true);
		app.setKeyDown(App::KEY_ALT, true);
		app.touchBegan(TouchEvent(finger(1), 1, 2));
		app.activate(active);
		EXPECT_FALSE(app.isKeyDown(App::KEY_LBUTTON));
		EXPECT_FALSE(app.isKeyDown(App::KEY_ALT));
		EXPECT_EQ(0, app.touches().size());
	}
}

TEST(AppTest, KeyNamesFollowTheCodeTable)
{
	// The rows sit mostly at the ends of runs, such as 1 and 26 for the letters, 41 and 52 for the
	// function keys, and 60 and 69 for the digits. A name added or lost in the table shifts those
	// after it and so fails at a later row.
	const struct
	{
		int code;
		const char* name;
	} cases[] = {
		{0, "NONE"}, {1, "A"}, {26, "Z"}, {27, "PAGEDOWN"}, {33, "RETURN"}, {40, "ESCAPE"}, {41, "F1"},
		{52, "F12"}, {53, "LEFT"}, {56, "DOWN"}, {57, "LBUTTON"}, {59, "RBUTTON"}, {60, "0"}, {69, "9"},
		{70, "MULTIPLY"}, {76, "MIDDLE"}, {82, "VOLUME_UP"}, {84, "KEY_GAMING_A"}, {88, "KEY_ALT"},
	};
	for (const auto& c : cases)
		EXPECT_STREQ(c.name, App::toString(static_cast<App::KeyType>(c.code))) << c.code;

	// The set drops repeats, so 89 entries for the codes 0 to 88 mean that no two codes share a
	// name.
	std::set<std::string> names;
	for (int code = 0; code < App::KEY_COUNT; ++code)
		names.insert(App::toString(static_cast<App::KeyType>(code)));
	EXPECT_EQ(89u, names.size()) << "every code has a name of its own";
}

TEST(AppTest, TheSlotHoldsTheApplicationUntilDeleteApp)
{
	EXPECT_EQ(nullptr, App::get());
	// The constructor puts the object into the slot, so no pointer is kept here. It is made with
	// new because deleteApp ends its life.
	new RecordingApp;
	ASSERT_NE(nullptr, App::get());
	EXPECT_TRUE(App::initialized());
	io::AppDataInputStream::setRootPath("/tmp/docs/");
	io::AppDataOutputStream::setRootPath("/tmp/docs/");
	App::deleteApp();
	EXPECT_EQ(nullptr, App::get());
	EXPECT_FALSE(App::initialized());
	EXPECT_EQ(lang::String(""), io::AppDataInputStream::getRootPath());
}

TEST(AppTest, DeleteAppWithoutApplicationStillResetsTheDocumentsRoots)
{
	// The roots are static and can be set with no application present, so resetting them must not
	// depend on the slot being filled.
	io::AppDataInputStream::setRootPath("/tmp/docs/");
	io::AppDataOutputStream::setRootPath("/tmp/docs/");
	App::deleteApp();
	EXPECT_EQ(lang::String(""), io::AppDataInputStream::getRootPath());
	EXPECT_EQ(lang::String(""), io::AppDataOutputStream::getRootPath());
}

TEST(AppTest, ConfigurationDefaults)
{
	const App::Configuration c;
	EXPECT_EQ(16, c.bits);
	EXPECT_EQ(60, c.framerate);
	EXPECT_EQ(1, c.idleTime);
	EXPECT_TRUE(c.fullscreen);
	EXPECT_TRUE(c.showCursor);
	EXPECT_FALSE(c.depthbuffer || c.stencilbuffer || c.captureMouse || c.debugMemoryAllocs || c.singleton);
	EXPECT_EQ(0, c.width + c.height + c.iconResourceID + c.orientation);
	EXPECT_EQ(nullptr, c.usedShaders);
	EXPECT_EQ(nullptr, c.usedParticles);
	EXPECT_EQ(0, c.name.length() + c.dbusInterface.length() + c.publisher.length() + c.product.length());
	EXPECT_EQ(0, c.renderer.size());
}

TEST(AppTest, PathJoinsDataFolderDataPathAndNormalisedName)
{
	frameworktest::FakeOSInterface os("/opt/zo/data");
	RecordingApp app(&os);
	app.setDataPath("data_iphone");
	// The name is normalised before it is joined: ".." cancels the first "levels" and "." drops
	// out, which leaves "levels/level1.lua" behind the data folder and the data path.
	EXPECT_EQ(lang::String("/opt/zo/data/data_iphone/levels/level1.lua"), app.path("levels/../levels/./level1.lua"));
	EXPECT_EQ(lang::String("/opt/zo/data/data_iphone/intro.mp4"), app.path("intro.mp4"));
}
