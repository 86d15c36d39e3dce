#ifndef ZO_TESTS_GAME_DEBUGCAPTURE_H
#define ZO_TESTS_GAME_DEBUGCAPTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace gametest
{

/**
 * Debug messages are printed while it lives and captured. A capture whose text
 * was never taken (the test left early) is ended all the same, so that the next
 * one can begin.
 */
class DebugCapture
{
public:
	DebugCapture()
	{
		setenv("ZO_DEBUG", "1", 1);
		testing::internal::CaptureStderr();
	}

	~DebugCapture()
	{
		if (!m_taken)
			testing::internal::GetCapturedStderr();
		unsetenv("ZO_DEBUG");
	}

	/**
	 * What was printed up to the first call, which ends the capture; every later call
	 * gives the same text. The capture can be ended only once: a second end reads a
	 * stream that is gone, and the test binary dies without a word.
	 */
	std::string text()
	{
		if (!m_taken)
		{
			m_text = testing::internal::GetCapturedStderr();
			m_taken = true;
		}
		return m_text;
	}

private:
	bool m_taken = false;
	std::string m_text;

	DebugCapture(const DebugCapture&) = delete;
	DebugCapture& operator=(const DebugCapture&) = delete;
};

} // gametest

#endif
