#ifndef PF_VIDEOPLAYERIMPL_H
#define PF_VIDEOPLAYERIMPL_H

#include <lang/Object.h>
#include <lang/String.h>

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

	/** Plays the file to its end or until the user ends it; throws when it cannot be opened or decoded. */
	static void play(const lang::String& path);
};

} // pf

#endif
