#include "support/RecordingApp.h"
#include <framework/GameCall.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/OutOfMemoryException.h>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>

using frameworktest::RecordingApp;

namespace
{

void brokenLevel()
{
	lang::throwError<lang::Exception>(lang::Format("level {0} is broken", 3));
}

} // namespace

// Every call into the application that fails hands its failure to the application first
// (App::endFailedCall), and what it throws is what is reported: the failure itself unless
// the application names it otherwise. Without an application the failure is reported as it is.
TEST(GameCallTest, AFailedCallIsReportedAsTheApplicationNamesIt)
{
	const struct
	{
		const char* what;
		bool withApp;
		std::function<void()> fail;
		std::function<void()> name;
		const char* reported;
	} cases[] = {
		{"the application's exception", true, brokenLevel, nullptr, "Exception from game: level 3 is broken\n"},
		{"another exception", true, [] { throw 42; }, nullptr, "Unknown exception from game!\n"},
		{"another exception, named by the application", true, [] { throw 42; },
			[] { lang::throwError<lang::Exception>(lang::Format("out of memory")); }, "Exception from game: out of memory\n"},
		{"memory that runs out", true, [] { lang::throw_OutOfMemoryException(); }, nullptr,
			"Exception from game: out of memory\n"},
		{"no application", false, brokenLevel, nullptr, "Exception from game: level 3 is broken\n"},
		{"no application, another exception", false, [] { throw 42; }, nullptr, "Unknown exception from game!\n"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		std::unique_ptr<RecordingApp> app(c.withApp ? new RecordingApp : nullptr);
		if (app)
			app->onFailedCall = c.name;
		testing::internal::CaptureStderr();
		EXPECT_FALSE(framework::callGame(c.fail));
		EXPECT_EQ(c.reported, testing::internal::GetCapturedStderr());
		EXPECT_EQ(c.withApp ? 1 : 0, app ? app->failedCalls : 0);
	}
}
