#include <pf/VideoPlayer.h>
#include <pf/VideoPlayerImpl.h>
#include <pf/VideoPlayerObserver.h>
#include <pf/linux/PostedCalls.h>
#include <pf/linux/VideoDecoder.h>
#include <pf/linux/VideoScreen.h>
#include <pf/linux/VideoSound.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/System.h>
#include <lang/Thread.h>
#include <SDL.h>

namespace pf
{

// Input is looked at this often while waiting for the next picture.
static const int POLL_MILLIS = 10;

// The sound left after the last picture is waited for at most this long.
static const double MAX_SOUND_TAIL_SECONDS = 5.0;

/**
 * True for a new press: a key, a button or a finger that went down. A key held down
 * sends its key-down again and again (the desktop's auto-repeat); a repeat is the
 * same press, as it is to the event loop, or a held key would cut the movie short.
 */
static bool isPress(const SDL_Event& event)
{
	switch (event.type)
	{
	case SDL_KEYDOWN:
		return !event.key.repeat;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_FINGERDOWN:
		return true;
	default:
		return false;
	}
}

/**
 * True when the user asked to end the movie: a new press, or the program is asked to
 * quit. The movie takes the keys, buttons and fingers for itself; everything else (the
 * frame requests above all) stays queued for the event loop.
 */
static bool userEnded()
{
	if (!SDL_WasInit(SDL_INIT_VIDEO))
		return false;
	SDL_PumpEvents();
	bool ended = false;
	const struct
	{
		Uint32 first, last;
	} ranges[] = {
		{SDL_KEYDOWN, SDL_KEYUP},
		{SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP},
		{SDL_FINGERDOWN, SDL_FINGERMOTION},
	};
	SDL_Event events[16];
	for (const auto& range : ranges)
	{
		int n = 0;
		while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, range.first, range.last)) > 0)
		{
			for (int i = 0; i < n; ++i)
				ended = ended || isPress(events[i]);
		}
	}
	return ended || SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

/** Waits until the clock reaches the moment; false when the user ended the movie meanwhile. */
static bool waitUntil(int64_t momentMicros)
{
	for (;;)
	{
		if (userEnded())
			return false;
		const int64_t left = momentMicros - lang::System::currentTimeMicros();
		if (left <= 0)
			return true;
		lang::Thread::sleep(static_cast<unsigned>(left / 1000 < POLL_MILLIS ? left / 1000 + 1 : POLL_MILLIS));
	}
}

int64_t VideoPlayerImpl::pictureMoment(int64_t startMicros, double seconds)
{
	// Written so that a NaN is due at once as well.
	if (!(seconds > 0))
		return startMicros;
	if (seconds > MAX_PICTURE_SECONDS)
		seconds = MAX_PICTURE_SECONDS;
	return startMicros + static_cast<int64_t>(seconds * 1e6);
}

void VideoPlayerImpl::play(const lang::String& path, VideoPlayerObserver* observer)
{
	VideoDecoder decoder(path);
	VideoScreen screen;
	VideoSound sound(VideoDecoder::SOUND_RATE);
	lang::Array<int16_t> samples;
	const int64_t start = lang::System::currentTimeMicros();
	double time = 0;
	for (int picture = 0; decoder.nextPicture(&time, &samples); ++picture)
	{
		sound.queue(samples.data(), samples.size());
		samples.clear();
		if (!waitUntil(pictureMoment(start, time)))
			return;
		screen.show(decoder.picture(), decoder.width(), decoder.height());
		if (observer)
			observer->videoPictureShown(picture);
	}
	sound.queue(samples.data(), samples.size());
	double tail = sound.queuedSeconds();
	if (tail > MAX_SOUND_TAIL_SECONDS)
		tail = MAX_SOUND_TAIL_SECONDS;
	waitUntil(lang::System::currentTimeMicros() + static_cast<int64_t>(tail * 1e6));
}

bool VideoPlayerImpl::playFullscreen(const lang::String& path, VideoPlayerObserver* observer)
{
	try
	{
		play(path, observer);
	}
	catch (const lang::Exception&)
	{
		// A movie that cannot be played ends at once; the game goes on either way.
		lang::Debug::printf("VideoPlayer: %s\n", lang::String(path).c_str());
	}
	// Reported in the next turn: the game stops its frame driver after this returns, and
	// an end told before that would leave the frames stopped for good.
	if (observer)
		PostedCalls::post([observer]() { observer->videoPlayEnded(); });
	return true;
}

VideoPlayer::VideoPlayer() : m_impl(new VideoPlayerImpl)
{
}

VideoPlayer::~VideoPlayer()
{
}

bool VideoPlayer::playFullscreen(const lang::String& path, VideoPlayerObserver* observer)
{
	return m_impl->playFullscreen(path, observer);
}

} // pf
