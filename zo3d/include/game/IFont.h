#ifndef GAME_IFONT_H
#define GAME_IFONT_H

#include <game/Anchor.h>
#include <lang/Object.h>
#include <lang/String.h>

namespace gr
{
class Context;
}

namespace game
{

/** A font that draws and measures texts; the registry keeps its fonts and its current font under this face. */
class IFont : public lang::Object
{
public:
	~IFont() override {}

	/** Draws the whole text with its anchor point on (x, y). */
	virtual void drawString(gr::Context* context, const lang::String& text, float x, float y, Anchor anchor) const = 0;

	/** Draws count characters from first. */
	virtual void drawString(gr::Context* context, const lang::String& text, int first, int count, float x, float y,
		Anchor anchor) const = 0;

	/** The text without the characters the font cannot draw. */
	virtual lang::String filter(const lang::String& text) const = 0;

	/** Width in pixels of count characters from first. */
	virtual int getStringWidth(const lang::String& text, int first, int count) const = 0;

	virtual int getMaxAscending() const = 0;
	virtual int getMaxDescending() const = 0;
	virtual int getLeading() const = 0;
	virtual int getTracking() const = 0;
};

} // game

#endif
