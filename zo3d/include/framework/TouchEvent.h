#ifndef FRAMEWORK_TOUCHEVENT_H
#define FRAMEWORK_TOUCHEVENT_H

namespace framework
{

/** One finger as the application sees it. */
struct TouchEvent
{
	/** Identity of the finger from its beginning to its end; only compared for equality. */
	const void* id;
	/** Pixels of the rotated screen (after gr::Context::transformPointToScreen). */
	int x;
	int y;

	TouchEvent() : id(nullptr), x(0), y(0) {}
	TouchEvent(const void* id_, int x_, int y_) : id(id_), x(x_), y(y_) {}
};

} // framework

#endif
