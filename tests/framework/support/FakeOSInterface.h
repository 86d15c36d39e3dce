/*
 * Lets code that needs an OS interface run without a real one: requests are dropped, and queries
 * give fixed answers or the path handed in at construction, so no call changes a later answer.
 */
#ifndef ZO_TESTS_FRAMEWORK_FAKEOSINTERFACE_H
#define ZO_TESTS_FRAMEWORK_FAKEOSINTERFACE_H

#include <framework/OSInterface.h>

namespace frameworktest
{

/** An OS interface that only answers the default data path. */
class FakeOSInterface : public framework::OSInterface
{
public:
	explicit FakeOSInterface(const lang::String& dataPath) : m_dataPath(dataPath) {}

	void loadShaders(const lang::String&, bool) override {}
	lang::String getDefaultDataPath() override { return m_dataPath; }
	void setResolution(int, int) override {}
	void setOrientation(gr::Context::OrientationType) override {}
	void allowSleep(bool) override {}
	bool isSilentProfile() override { return false; }
	void startUpdate() override {}
	void stopUpdate() override {}
	void setFullscreen(bool) override {}
	// Stays true even after setFullscreen(false), which is ignored.
	bool isFullscreen() const override { return true; }
	// Reports success but captures nothing, so isMouseCaptured still answers false afterwards.
	bool captureMouse(bool) override { return true; }
	bool isMouseCaptured() const override { return false; }
	void setCursor(const lang::String&) override {}

private:
	lang::String m_dataPath;
};

} // frameworktest

#endif
