/*
 * Checks which buttons an alert box offers, which code each one gives and who is told of it. A
 * scripted responder is installed through AlertBoxImpl::setResponder before show(), which hands it
 * the texts and buttons and turns the index it picks into a result code. That code comes back from
 * show() and also goes to the listener, if there is one. The responder is shared by all boxes, so
 * the fixture clears it after each test; the last test installs none and goes through SDL.
 */
#include <pf/AlertBox.h>
#include <pf/AlertBoxImpl.h>
#include <pf/AlertBoxListener.h>
#include <pf/linux/AlertResponder.h>
#include <gtest/gtest.h>
#include <SDL.h>
#include <string>
#include <vector>

namespace
{

/** A user who presses the button with the given label and remembers what was shown. */
class ScriptedUser : public pf::AlertResponder
{
public:
	explicit ScriptedUser(const std::string& press) : m_press(press) {}

	// Returns the index of the button whose label equals m_press, or -1 when none does. The loop
	// runs on after a match so that m_shown holds the whole set, in order, of the latest box only.
	int choose(const lang::String& title, const lang::String& message, const pf::AlertButton* buttons,
		int count) override
	{
		m_title = title.c_str();
		m_message = message.c_str();
		m_shown.clear();
		int chosen = -1;
		for (int i = 0; i < count; ++i)
		{
			m_shown.push_back(buttons[i].label);
			if (m_press == buttons[i].label)
				chosen = i;
		}
		return chosen;
	}

	std::string m_press;
	std::string m_title;
	std::string m_message;
	std::vector<std::string> m_shown;
};

// Keeps every result rather than the last, so that a second call for one box would show.
class ResultRecorder : public pf::AlertBoxListener
{
public:
	void alertBoxClosed(pf::AlertBox* box, int result) override
	{
		m_box = box;
		m_results.push_back(result);
	}

	pf::AlertBox* m_box = nullptr;
	std::vector<int> m_results;
};

class AlertBoxTest : public ::testing::Test
{
protected:
	// The responders are locals of the test bodies and are gone by now; a pointer left installed
	// would dangle into the next test.
	void TearDown() override { pf::AlertBoxImpl::setResponder(nullptr); }
};

TEST_F(AlertBoxTest, EveryButtonOfEverySetGivesItsCode)
{
	// A code belongs to the button, not to its position: Cancel gives 2 in types 1 and 4, and
	// Retry gives 4 both as second button and as first.
	const struct
	{
		int type;
		const char* buttons;
		const char* press;
		int result;
	} cases[] = {
		{0, "Ok", "Ok", 1},
		{1, "Ok,Cancel", "Ok", 1},
		{1, "Ok,Cancel", "Cancel", 2},
		{2, "Abort,Retry,Ignore", "Abort", 3},
		{2, "Abort,Retry,Ignore", "Retry", 4},
		{2, "Abort,Retry,Ignore", "Ignore", 5},
		{3, "Yes,No", "Yes", 6},
		{3, "Yes,No", "No", 7},
		{4, "Retry,Cancel", "Retry", 4},
		{4, "Retry,Cancel", "Cancel", 2},
		// A type without a button set shows the "Ok" box rather than one no answer could end.
		{5, "Ok", "Ok", 1},
		{-1, "Ok", "Ok", 1},
	};
	for (const auto& c : cases)
	{
		ScriptedUser user(c.press);
		pf::AlertBoxImpl::setResponder(&user);
		ResultRecorder listener;
		lang::Ptr<pf::AlertBox> box(new pf::AlertBox);
		const int result = box->show("Title", "Message", c.type, &listener);

		std::string shown;
		for (const std::string& label : user.m_shown)
			shown += (shown.empty() ? "" : ",") + label;
		EXPECT_EQ(c.buttons, shown) << "type " << c.type;
		EXPECT_EQ(c.result, result) << "type " << c.type << " pressing " << c.press;
		// The listener must have been called once by the time show() returns; stopping here also
		// guards the index below.
		ASSERT_EQ(1u, listener.m_results.size());
		EXPECT_EQ(result, listener.m_results[0]);
		EXPECT_EQ(box.ptr(), listener.m_box);
	}
}

TEST_F(AlertBoxTest, TextsReachTheUserAndNoListenerIsNeeded)
{
	ScriptedUser user("Ok");
	pf::AlertBoxImpl::setResponder(&user);
	lang::Ptr<pf::AlertBox> box(new pf::AlertBox);
	EXPECT_EQ(pf::AlertBox::RESULT_OK, box->show("Level locked", "Get three stars first.", 0, nullptr));
	EXPECT_EQ("Level locked", user.m_title);
	EXPECT_EQ("Get three stars first.", user.m_message);
}

TEST_F(AlertBoxTest, NoAnswerCountsAsTheFirstButtonNeverANegativeCode)
{
	// No button has an empty label, so choose() returns -1. Neither set below starts with Ok, so a
	// fixed RESULT_OK would fail.
	ScriptedUser nobody("");
	pf::AlertBoxImpl::setResponder(&nobody);
	lang::Ptr<pf::AlertBox> box(new pf::AlertBox);
	EXPECT_EQ(pf::AlertBox::RESULT_ABORT, box->show("t", "m", pf::AlertBox::TYPE_ABORT_RETRY_IGNORE, nullptr));
	EXPECT_EQ(pf::AlertBox::RESULT_YES, box->show("t", "m", pf::AlertBox::TYPE_YES_NO, nullptr));
}

TEST_F(AlertBoxTest, HeadlessMessageBoxAnswersAtOnceWithTheFirstButton)
{
	// The real SDL message box under the offscreen driver the tests run with.
	ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
	EXPECT_FALSE(pf::SdlAlertResponder::canShowDialog());
	ResultRecorder listener;
	lang::Ptr<pf::AlertBox> box(new pf::AlertBox);
	EXPECT_EQ(pf::AlertBox::RESULT_RETRY, box->show("t", "m", pf::AlertBox::TYPE_RETRY_CANCEL, &listener));
	// Comparing whole vectors checks the code and that it was told just once.
	EXPECT_EQ(std::vector<int>{pf::AlertBox::RESULT_RETRY}, listener.m_results);
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
