#ifndef PF_VIDEOPLAYER_H
#define PF_VIDEOPLAYER_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace pf
{

class VideoPlayerImpl;
class VideoPlayerObserver;

/** Plays a movie file full screen, without controls, and tells an observer when it is over. */
class VideoPlayer : public lang::Object
{
public:
	VideoPlayer();
	~VideoPlayer() override;

	/**
	 * Plays the file at the full path. The observer, when given, hears
	 * videoPlayEnded exactly once, always after this call has returned, also
	 * when the file is missing or cannot be decoded.
	 * @return true.
	 */
	bool playFullscreen(const lang::String& path, VideoPlayerObserver* observer);

private:
	lang::Ptr<VideoPlayerImpl> m_impl;
};

} // pf

#endif
