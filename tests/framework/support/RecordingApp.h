#ifndef ZO_TESTS_FRAMEWORK_RECORDINGAPP_H
#define ZO_TESTS_FRAMEWORK_RECORDINGAPP_H

#include <framework/App.h>
#include <functional>
#include <string>
#include <vector>

namespace frameworktest
{

/** An application that writes every event it gets into `events` as text, e.g. "keyDown 57". */
class RecordingApp : public framework::App
{
public:
	explicit RecordingApp(framework::OSInterface* os = nullptr) : App(os) {}

	std::vector<std::string> events;
	std::vector<float> frameTimes;
	/** Runs inside each update, after it was recorded. */
	std::function<void()> onUpdate;
	/** How many failures endFailedCall saw. */
	int failedCalls = 0;
	/** Runs inside endFailedCall, which then passes the failure on as it is; it may throw another. */
	std::function<void()> onFailedCall;

	void update(float dt, gr::Context*, int) override
	{
		frameTimes.push_back(dt);
		events.push_back("update");
		if (onUpdate)
			onUpdate();
	}
	void keyDown(KeyType code) override { events.push_back("keyDown " + std::to_string(code)); }
	void keyUp(KeyType code) override { events.push_back("keyUp " + std::to_string(code)); }
	void mouseMove(int x, int y) override
	{
		events.push_back("mouseMove " + std::to_string(x) + " " + std::to_string(y));
	}
	void touchBegan(const framework::TouchEvent& e) override
	{
		App::touchBegan(e);
		events.push_back("touchBegan " + std::to_string(e.x) + " " + std::to_string(e.y));
	}
	void touchMoved(const framework::TouchEvent& e) override
	{
		App::touchMoved(e);
		events.push_back("touchMoved " + std::to_string(e.x) + " " + std::to_string(e.y));
	}
	void touchEnded(const framework::TouchEvent& e) override
	{
		App::touchEnded(e);
		events.push_back("touchEnded " + std::to_string(e.x) + " " + std::to_string(e.y));
	}
	void activate(bool active) override
	{
		App::activate(active);
		events.push_back(active ? "activate 1" : "activate 0");
	}
	bool activateAudio(bool active) override
	{
		events.push_back(active ? "activateAudio 1" : "activateAudio 0");
		return true;
	}
	[[noreturn]] void endFailedCall() override
	{
		++failedCalls;
		if (onFailedCall)
			onFailedCall();
		throw;
	}
};

} // frameworktest

#endif
