#ifndef DATATOOL_RECTPACKER_H
#define DATATOOL_RECTPACKER_H

#include <vector>

namespace datatool
{

/**
 * Places rectangles on one sheet in shelves, tallest first, with a gap
 * between them and a margin along the sheet's sides so that filtered
 * drawing never picks up a neighbour's pixels, nor those of the far side
 * of a repeating texture. The sheet's sides are powers of two, which every GL ES 1.1
 * renderer takes; of the sizes that fit, the smallest area wins, and of
 * equal areas the squarer one.
 */
class RectPacker
{
public:
	struct Size
	{
		int width;
		int height;
	};

	struct Place
	{
		int x;
		int y;
	};

	enum
	{
		/** Room for one repeated edge pixel of each of two neighbours. */
		GAP = 2,
		/** Room for one repeated edge pixel at the sheet's sides. */
		MARGIN = 1,
		MAX_SIDE = 2048
	};

	/** Packs; throws lang::Exception when the rectangles do not fit on a MAX_SIDE square. */
	explicit RectPacker(const std::vector<Size>& sizes);

	int width() const { return m_width; }
	int height() const { return m_height; }
	/** Top-left corners, in the order of the sizes. */
	const std::vector<Place>& places() const { return m_places; }

private:
	int m_width;
	int m_height;
	std::vector<Place> m_places;

	/** The height used at this width, or -1 when a rectangle is wider than it. */
	static int pack(const std::vector<Size>& sizes, const std::vector<int>& order, int width,
		std::vector<Place>* places);
};

} // datatool

#endif
