#ifndef PF_VIDEOPLAYEROBSERVER_H
#define PF_VIDEOPLAYEROBSERVER_H

namespace pf
{

/** Told once when a playback is over. */
class VideoPlayerObserver
{
public:
	virtual void videoPlayEnded() = 0;

protected:
	// Observers are never deleted through this interface.
	~VideoPlayerObserver() {}
};

} // pf

#endif
