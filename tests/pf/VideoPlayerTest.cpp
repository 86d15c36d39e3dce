#include <pf/VideoPlayer.h>
#include <pf/VideoPlayerImpl.h>
#include <pf/VideoPlayerObserver.h>
#include <pf/linux/PostedCalls.h>
#include <pf/linux/VideoDecoder.h>
#include <pf/linux/VideoScreen.h>
#include <io/FileNotFoundException.h>
#include <io/IOException.h>
#include <lang/System.h>
#include <lang/Thread.h>
#include <support/TempFolder.h>
#include "support/ClipWriter.h"
#include <gtest/gtest.h>
#include <GLES/gl.h>
#include <SDL.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{

/** Records each end, and whether playFullscreen had already returned when it came. */
class EndRecorder : public pf::VideoPlayerObserver
{
public:
	void videoPlayEnded() override
	{
		++m_ends;
		m_endedAfterReturn = m_returned;
	}

	int m_ends = 0;
	bool m_returned = false;
	bool m_endedAfterReturn = false;
};

const pftest::ClipSpec SHORT_CLIP = {64, 48, 10, 5, 22050};

class VideoPlayerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// No sound card here: SDL's dummy output still takes and drains the queue.
		setenv("SDL_AUDIODRIVER", "dummy", 0);
		pf::PostedCalls::runPending();
	}

	/** Plays the file and runs event-loop turns until nothing is left to run. */
	void playAndRunLoop(const std::string& path, EndRecorder& observer)
	{
		lang::Ptr<pf::VideoPlayer> player(new pf::VideoPlayer);
		EXPECT_TRUE(player->playFullscreen(path.c_str(), &observer));
		EXPECT_EQ(0, observer.m_ends) << "the end must not be told from inside playFullscreen";
		observer.m_returned = true;
		while (pf::PostedCalls::runPending() > 0)
		{
		}
	}

	testsupport::TempFolder m_folder;
};

TEST_F(VideoPlayerTest, GeneratedClipEndsOnceAfterPlayReturned)
{
	const std::string clip = m_folder.file("clip.avi");
	ASSERT_TRUE(pftest::writeClip(clip, SHORT_CLIP));
	EndRecorder observer;
	playAndRunLoop(clip, observer);
	EXPECT_EQ(1, observer.m_ends);
	EXPECT_TRUE(observer.m_endedAfterReturn);
}

/**
 * Plays the clip in a GL ES 1.1 window made the way the framework makes the
 * program's window, under the offscreen driver; returns what went wrong, or
 * an empty text.
 */
std::string playInGlWindow(const std::string& clip)
{
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		return std::string("no video: ") + SDL_GetError();
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
	SDL_Window* window = SDL_CreateWindow("movie", 0, 0, 96, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
	SDL_GLContext game = window ? SDL_GL_CreateContext(window) : nullptr;
	if (!game)
		return std::string("no GL window: ") + SDL_GetError();
	glViewport(3, 4, 50, 60);
	GLuint texture = 0;
	glGenTextures(1, &texture);
	glBindTexture(GL_TEXTURE_2D, texture);

	std::string failure;
	{
		pf::VideoScreen screen;
		if (!screen.hasWindow())
			failure += "the screen found no window; ";
	}
	EndRecorder observer;
	lang::Ptr<pf::VideoPlayer> player(new pf::VideoPlayer);
	player->playFullscreen(clip.c_str(), &observer);
	while (pf::PostedCalls::runPending() > 0)
	{
	}
	if (observer.m_ends != 1)
		failure += "ended " + std::to_string(observer.m_ends) + " times; ";
	if (SDL_GL_GetCurrentContext() != game)
		failure += "the game's context is no longer current; ";
	GLint viewport[4] = {0, 0, 0, 0};
	glGetIntegerv(GL_VIEWPORT, viewport);
	if (viewport[0] != 3 || viewport[1] != 4 || viewport[2] != 50 || viewport[3] != 60)
		failure += "the game's viewport changed; ";
	GLint bound = 0;
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
	if (bound != static_cast<GLint>(texture))
		failure += "the game's texture binding changed; ";
	return failure;
}

TEST_F(VideoPlayerTest, DrawsInTheProgramsWindowAndGivesItsGlContextBackUntouched)
{
	const std::string clip = m_folder.file("clip.avi");
	ASSERT_TRUE(pftest::writeClip(clip, SHORT_CLIP));
	// In a child process: Mesa's offscreen driver leaks its option strings when SDL unloads
	// it, so the child leaves with _exit, past the leak check that would report them.
	EXPECT_EXIT(
		{
			const std::string failure = playInGlWindow(clip);
			fprintf(stderr, "%s\n", failure.c_str());
			_exit(failure.empty() ? 0 : 1);
		},
		::testing::ExitedWithCode(0), "");
}

TEST_F(VideoPlayerTest, UnplayableFilesEndOnceAtOnce)
{
	const std::string cases[] = {
		m_folder.file("missing.avi"),
		m_folder.write("noise.avi", std::string("RIFF\x10\0\0\0AVI LIST garbage that is no movie", 42)),
		m_folder.write("empty.mp4", ""),
	};
	for (const std::string& path : cases)
	{
		EndRecorder observer;
		playAndRunLoop(path, observer);
		EXPECT_EQ(1, observer.m_ends) << path;
		EXPECT_TRUE(observer.m_endedAfterReturn) << path;
	}
}

/**
 * Sends one event while the movie shows its first picture, and holds that picture
 * until the second is due by the player's clock, so that the player has no wait
 * left before the second: a player that looks at input only while it waits shows
 * it. The hold ends when the moment has come, however slow the machine; its length
 * decides nothing. Counts the pictures shown.
 */
class InputAtFirstPicture : public EndRecorder
{
public:
	InputAtFirstPicture(Uint32 type, int framesPerSecond) : m_type(type), m_framesPerSecond(framesPerSecond) {}

	void videoPictureShown(int picture) override
	{
		m_lastShown = picture;
		++m_shown;
		if (picture != 0)
			return;
		// The second picture is due one picture's time after the movie began, which
		// was before the first was shown; a millisecond more covers its stamp's rounding.
		const int64_t due = lang::System::currentTimeMicros() + 1000000 / m_framesPerSecond + 1000;
		SDL_Event event;
		SDL_zero(event);
		event.type = m_type;
		m_pushFailure = SDL_PushEvent(&event) == 1 ? "" : SDL_GetError();
		for (int64_t left = due - lang::System::currentTimeMicros(); left > 0;
			 left = due - lang::System::currentTimeMicros())
			lang::Thread::sleep(static_cast<unsigned>(left / 1000 + 1));
	}

	const Uint32 m_type;
	const int m_framesPerSecond;
	int m_shown = 0;
	int m_lastShown = -1;
	std::string m_pushFailure;
};

TEST_F(VideoPlayerTest, KeyClickOrFingerEndsTheMovieEarly)
{
	// The input goes in while the first picture is on the screen and the player waits
	// for the observer, which returns only once the second picture is due: the movie
	// must look at the input before it shows the next picture, waiting or not. Left
	// alone, the movie shows all ten; an event that is no input (the game's frame
	// request) ends nothing and stays for the event loop.
	const pftest::ClipSpec tenPictures = {16, 16, 10, 10, 0};
	const std::string clip = m_folder.file("ten.avi");
	ASSERT_TRUE(pftest::writeClip(clip, tenPictures));
	ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
	const Uint32 frameRequest = SDL_RegisterEvents(1);
	ASSERT_NE(static_cast<Uint32>(-1), frameRequest);
	const struct
	{
		const char* input;
		Uint32 type;
		int shown;
		/** The event is still queued once the movie ended. */
		bool stays;
	} cases[] = {
		{"none, a frame request", frameRequest, tenPictures.frames, true},
		{"key", SDL_KEYDOWN, 1, false},
		{"click", SDL_MOUSEBUTTONDOWN, 1, false},
		{"finger", SDL_FINGERDOWN, 1, false},
		{"quit", SDL_QUIT, 1, true},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.input);
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
		InputAtFirstPicture observer(c.type, tenPictures.framesPerSecond);
		playAndRunLoop(clip, observer);
		EXPECT_EQ("", observer.m_pushFailure);
		EXPECT_EQ(c.shown, observer.m_shown);
		EXPECT_EQ(c.shown - 1, observer.m_lastShown);
		EXPECT_EQ(1, observer.m_ends);
		// The movie takes the input that ended it; a request to quit and everything
		// that is no input stay for the event loop.
		SDL_Event event;
		EXPECT_EQ(c.stays ? 1 : 0, SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, c.type, c.type));
	}
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

/** A key's event as SDL makes it; repeat marks a key-down of the desktop's auto-repeat. */
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, bool repeat)
{
	SDL_Event event;
	SDL_zero(event);
	event.type = type;
	event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
	event.key.repeat = repeat ? 1 : 0;
	event.key.keysym.sym = key;
	event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
	return event;
}

/** A button's or a finger's event as SDL makes it: the left button, the first finger. */
SDL_Event pointerEvent(Uint32 type)
{
	SDL_Event event;
	SDL_zero(event);
	event.type = type;
	if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP)
	{
		event.button.button = SDL_BUTTON_LEFT;
		event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
		event.button.clicks = 1;
	}
	else
	{
		event.tfinger.fingerId = 1;
		event.tfinger.x = 0.5f;
		event.tfinger.y = 0.5f;
	}
	return event;
}

/** Sends the events given for each picture as it is shown; counts the pictures shown. */
class InputAtEachPicture : public EndRecorder
{
public:
	explicit InputAtEachPicture(std::function<std::vector<SDL_Event>(int)> input) : m_input(std::move(input)) {}

	void videoPictureShown(int picture) override
	{
		++m_shown;
		for (SDL_Event event : m_input(picture))
		{
			if (SDL_PushEvent(&event) != 1)
				m_pushFailure = SDL_GetError();
		}
	}

	const std::function<std::vector<SDL_Event>(int)> m_input;
	int m_shown = 0;
	std::string m_pushFailure;
};

TEST_F(VideoPlayerTest, AKeyHeldDownEndsTheMovieNoSoonerThanAHeldButton)
{
	// The press that started the movie went to the game before it; held, a key then
	// repeats its key-down about every 30 ms, a button sends nothing more. Neither is a
	// new press: the movie plays whole. Letting go is no press either, of a key, of the
	// button or of a finger, and a press of another key while one is held still ends
	// the movie.
	const pftest::ClipSpec tenPictures = {16, 16, 10, 10, 0};
	const std::string clip = m_folder.file("ten.avi");
	ASSERT_TRUE(pftest::writeClip(clip, tenPictures));
	ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
	const auto repeats = [](SDL_Keycode key) {
		return std::vector<SDL_Event>(3, keyEvent(SDL_KEYDOWN, key, true));
	};
	const struct
	{
		const char* held;
		std::function<std::vector<SDL_Event>(int)> input;
		int shown;
	} cases[] = {
		{"the left button", [](int) { return std::vector<SDL_Event>(); }, tenPictures.frames},
		{"Space", [&](int) { return repeats(SDLK_SPACE); }, tenPictures.frames},
		{"Return", [&](int) { return repeats(SDLK_RETURN); }, tenPictures.frames},
		{"the keypad's Enter", [&](int) { return repeats(SDLK_KP_ENTER); }, tenPictures.frames},
		{"Space, let go at the fourth picture",
			[&](int picture) {
				return picture < 3 ? repeats(SDLK_SPACE)
								   : picture == 3 ? std::vector<SDL_Event>{keyEvent(SDL_KEYUP, SDLK_SPACE, false)}
												  : std::vector<SDL_Event>();
			},
			tenPictures.frames},
		{"the left button, let go at the fourth picture",
			[](int picture) {
				return picture == 3 ? std::vector<SDL_Event>{pointerEvent(SDL_MOUSEBUTTONUP)} : std::vector<SDL_Event>();
			},
			tenPictures.frames},
		{"a finger, moved and lifted at the fourth picture",
			[](int picture) {
				return picture == 3 ? std::vector<SDL_Event>{pointerEvent(SDL_FINGERMOTION), pointerEvent(SDL_FINGERUP)}
									: std::vector<SDL_Event>();
			},
			tenPictures.frames},
		{"Space, Return pressed at the fourth picture",
			[&](int picture) {
				std::vector<SDL_Event> input = repeats(SDLK_SPACE);
				if (picture == 3)
					input.push_back(keyEvent(SDL_KEYDOWN, SDLK_RETURN, false));
				return input;
			},
			4},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.held);
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
		InputAtEachPicture observer(c.input);
		playAndRunLoop(clip, observer);
		EXPECT_EQ("", observer.m_pushFailure);
		EXPECT_EQ(c.shown, observer.m_shown);
		EXPECT_EQ(1, observer.m_ends);
	}
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(VideoPlayerTimingTest, DamagedPictureStampsNeitherOverflowNorHoldTheMovie)
{
	const int64_t start = 5000000;
	const int64_t latest = start + static_cast<int64_t>(pf::VideoPlayerImpl::MAX_PICTURE_SECONDS) * 1000000;
	const struct
	{
		double seconds;
		int64_t moment;
	} cases[] = {
		{0.0, start},
		{0.04, start + 40000},
		{2.5, start + 2500000},
		{-0.04, start},
		{std::nan(""), start},
		{1e13, latest},
		{1e300, latest},
		{HUGE_VAL, latest},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.moment, pf::VideoPlayerImpl::pictureMoment(start, c.seconds)) << c.seconds;
}

TEST_F(VideoPlayerTest, NullObserverPostsNothing)
{
	lang::Ptr<pf::VideoPlayer> player(new pf::VideoPlayer);
	EXPECT_TRUE(player->playFullscreen(m_folder.file("missing.avi").c_str(), nullptr));
	EXPECT_EQ(0, pf::PostedCalls::pending());
}

TEST_F(VideoPlayerTest, DecoderDeliversEveryPictureInOrderWithTheSound)
{
	const std::string clip = m_folder.file("clip.avi");
	ASSERT_TRUE(pftest::writeClip(clip, SHORT_CLIP));
	lang::Ptr<pf::VideoDecoder> decoder(new pf::VideoDecoder(clip.c_str()));
	EXPECT_EQ(SHORT_CLIP.width, decoder->width());
	EXPECT_EQ(SHORT_CLIP.height, decoder->height());
	EXPECT_TRUE(decoder->hasSound());

	lang::Array<int16_t> sound;
	double time = -1;
	int pictures = 0;
	int previousRed = -1;
	while (decoder->nextPicture(&time, &sound))
	{
		EXPECT_NEAR(static_cast<double>(pictures) / SHORT_CLIP.framesPerSecond, time, 1e-6);
		// The writer makes each picture redder than the one before.
		const int red = decoder->picture()[0];
		EXPECT_GT(red, previousRed) << "picture " << pictures;
		EXPECT_EQ(255, decoder->picture()[3]);
		previousRed = red;
		++pictures;
	}
	EXPECT_EQ(SHORT_CLIP.frames, pictures);
	// The mono tone comes out as stereo at the output rate, as long as the pictures.
	const double seconds = static_cast<double>(SHORT_CLIP.frames) / SHORT_CLIP.framesPerSecond;
	const double expected = seconds * pf::VideoDecoder::SOUND_RATE * pf::VideoDecoder::SOUND_CHANNELS;
	EXPECT_NEAR(expected, sound.size(), expected * 0.02);
	EXPECT_FALSE(decoder->nextPicture(&time, &sound));
}

TEST_F(VideoPlayerTest, DecoderRejectsWhatIsNoMovie)
{
	EXPECT_THROW(pf::VideoDecoder(m_folder.file("missing.avi").c_str()), io::FileNotFoundException);
	const std::string text = m_folder.write("text.avi", std::string(4096, 'x'));
	EXPECT_THROW(pf::VideoDecoder(text.c_str()), io::IOException);
}

TEST(VideoScreenTest, FitKeepsProportionsAndCentres)
{
	const struct
	{
		int pw, ph, sw, sh;
		int x, y, w, h;
	} cases[] = {
		{640, 480, 480, 320, 27, 0, 426, 320},   // 4:3 in 3:2: bars left and right
		{1920, 1080, 480, 320, 0, 25, 480, 270}, // 16:9 in 3:2: bars above and below
		{480, 320, 960, 640, 0, 0, 960, 640},    // same shape: fills the screen
		{64, 48, 64, 48, 0, 0, 64, 48},
		{0, 48, 480, 320, 0, 0, 0, 0},           // no picture: nothing drawn
	};
	for (const auto& c : cases)
	{
		int x, y, w, h;
		pf::VideoScreen::fitRect(c.pw, c.ph, c.sw, c.sh, &x, &y, &w, &h);
		EXPECT_EQ(c.x, x) << c.pw << "x" << c.ph;
		EXPECT_EQ(c.y, y) << c.pw << "x" << c.ph;
		EXPECT_EQ(c.w, w) << c.pw << "x" << c.ph;
		EXPECT_EQ(c.h, h) << c.pw << "x" << c.ph;
	}
}

TEST(PostedCallsTest, CallsPostedDuringATurnWaitForTheNext)
{
	pf::PostedCalls::runPending();
	std::string order;
	pf::PostedCalls::post([&order]() {
		order += 'a';
		pf::PostedCalls::post([&order]() { order += 'c'; });
	});
	pf::PostedCalls::post([&order]() { order += 'b'; });
	EXPECT_EQ(2, pf::PostedCalls::runPending());
	EXPECT_EQ("ab", order);
	EXPECT_EQ(1, pf::PostedCalls::runPending());
	EXPECT_EQ("abc", order);
}

TEST(PostedCallsTest, ThrowingCallKeepsTheRestQueuedInOrder)
{
	pf::PostedCalls::runPending();
	std::string order;
	pf::PostedCalls::post([]() { throw std::runtime_error("call failed"); });
	pf::PostedCalls::post([&order]() { order += 'x'; });
	EXPECT_THROW(pf::PostedCalls::runPending(), std::runtime_error);
	EXPECT_EQ("", order);
	EXPECT_EQ(1, pf::PostedCalls::runPending());
	EXPECT_EQ("x", order);
}

/** A call that counts the copies made of it once it is queued. */
struct CountedCall
{
	static int s_copies;
	std::string* order;
	char mark;

	CountedCall(std::string* order, char mark) : order(order), mark(mark) {}
	CountedCall(const CountedCall& other) : order(other.order), mark(other.mark) { ++s_copies; }
	CountedCall(CountedCall&& other) noexcept = default;
	void operator()() const { *order += mark; }
};

int CountedCall::s_copies = 0;

// A turn moves each call out of the queue to run it: a copy could run out of memory
// with the call already taken, and lose it and the calls after it.
TEST(PostedCallsTest, ATurnRunsItsCallsWithoutCopyingThem)
{
	pf::PostedCalls::runPending();
	std::string order;
	pf::PostedCalls::post(CountedCall(&order, 'a'));
	pf::PostedCalls::post(CountedCall(&order, 'b'));
	CountedCall::s_copies = 0;
	EXPECT_EQ(2, pf::PostedCalls::runPending());
	EXPECT_EQ("ab", order);
	EXPECT_EQ(0, CountedCall::s_copies);
}

} // namespace
