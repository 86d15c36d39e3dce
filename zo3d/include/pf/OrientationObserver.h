#ifndef PF_ORIENTATIONOBSERVER_H
#define PF_ORIENTATIONOBSERVER_H

namespace pf
{

/** Told when the game switches between its two landscape orientations. */
class OrientationObserver
{
public:
	/** Numbered like gr::Context::OrientationType: 1 and 3 are the landscape orientations. */
	enum OrientationType : int
	{
		ORIENTATION_0 = 0,
		ORIENTATION_90 = 1,
		ORIENTATION_180 = 2,
		ORIENTATION_270 = 3,
	};

	virtual void onOrientationChanged(OrientationType orientation) = 0;

protected:
	// Observers are never deleted through this interface.
	~OrientationObserver() {}
};

} // pf

/** Where the game's frame announces an orientation switch; points at pf::gWebViewOrientationDispatcher. */
extern pf::OrientationObserver* gOrientationObserver;

/** The game's current landscape orientation, 3 at start. */
extern int gCurrentOrientation;

#endif
