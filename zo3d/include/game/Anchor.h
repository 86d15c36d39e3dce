#ifndef GAME_ANCHOR_H
#define GAME_ANCHOR_H

namespace game
{

/**
 * Which point of a sprite, composite sprite or text lands on the drawing
 * position: one vertical and one horizontal choice. Each drawing operation
 * says what every value does there.
 */
class Anchor
{
public:
	enum Vertical
	{
		TOP = 0,
		VCENTER = 1,
		BOTTOM = 2,
		BASELINE = 3,
		VPIVOT = 4
	};

	enum Horizontal
	{
		LEFT = 0,
		HCENTER = 1,
		RIGHT = 2,
		HPIVOT = 3
	};

	int vertical;
	int horizontal;

	/** An anchor has no default: its maker always chooses both parts. */
	Anchor(int vertical_, int horizontal_) : vertical(vertical_), horizontal(horizontal_) {}

	/**
	 * Sets the part that word names ("TOP", "VCENTER", "BOTTOM", "BASELINE",
	 * "VPIVOT", "LEFT", "HCENTER", "RIGHT", "HPIVOT", case-sensitive) and
	 * leaves the other alone. Null or empty changes nothing; any other word
	 * throws lang::Exception "Invalid anchor: {0}" and changes nothing.
	 */
	void fromString(const char* word);
};

} // game

#endif
