#ifndef PF_VIDEOPLAYEROBSERVER_H
#define PF_VIDEOPLAYEROBSERVER_H

namespace pf
{

/** Told of each picture a playback shows, and once when it is over. */
class VideoPlayerObserver
{
public:
	virtual void videoPlayEnded() = 0;

	/**
	 * Told inside playFullscreen as soon as a picture is on the screen, numbered
	 * from 0 in the movie's order. The next picture waits until this returns, and
	 * input that arrived meanwhile is looked at before it is shown.
	 */
	virtual void videoPictureShown(int picture) { (void)picture; }

protected:
	// Observers are never deleted through this interface.
	~VideoPlayerObserver() {}
};

} // pf

#endif
