#ifndef PF_VIDEOPLAYERIMPL_H
#define PF_VIDEOPLAYERIMPL_H

#include <lang/Object.h>
#include <lang/String.h>
#include <cstdint>

namespace pf
{

class VideoPlayerObserver;

/**
 * Plays a movie in the program's window: FFmpeg decodes it, the picture is
 * drawn aspect-fit and the sound track plays. A click, a touch or a key ends
 * it early. The playback runs modally inside playFullscreen, like the alert
 * box, since the window and its input belong to the event loop; the end is
 * posted to the loop's next turn.
 */
class VideoPlayerImpl : public lang::Object
{
public:
	bool playFullscreen(const lang::String& path, VideoPlayerObserver* observer);

	/**
	 * Plays the file to its end or until the user ends it, telling the observer, when
	 * given, of each picture shown; throws when it cannot be opened or decoded.
	 */
	static void play(const lang::String& path, VideoPlayerObserver* observer);

	/**
	 * The clock time (microseconds) at which a picture stamped seconds after the start
	 * is due. A damaged stamp (negative, not a number, absurdly late) must neither
	 * overflow the clock nor hold the movie for ever: it is taken as due at once, or at
	 * most MAX_PICTURE_SECONDS after the start.
	 */
	static int64_t pictureMoment(int64_t startMicros, double seconds);

	/** No picture of a movie is due later than this after its start. */
	static const int MAX_PICTURE_SECONDS = 24 * 60 * 60;
};

} // pf

#endif
