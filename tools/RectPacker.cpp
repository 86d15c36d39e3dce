/*
 * Chooses a sheet size by trying the power-of-two widths from 16 to MAX_SIDE and keeping the
 * smallest result. The constructor sorts indices rather than the sizes themselves, and pack fills
 * shelves for a single width. Places are stored under the original index, so callers can match
 * them to their input.
 */
#include <RectPacker.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <algorithm>

namespace datatool
{

namespace
{

int powerOfTwoAtLeast(int n)
{
	int p = 1;
	while (p < n)
		p <<= 1;
	return p;
}

} // namespace

RectPacker::RectPacker(const std::vector<Size>& sizes) :
	m_width(0),
	m_height(0)
{
	std::vector<int> order(sizes.size());
	for (size_t i = 0; i < order.size(); ++i)
		order[i] = static_cast<int>(i);
	std::stable_sort(order.begin(), order.end(),
		[&sizes](int a, int b) { return sizes[static_cast<size_t>(a)].height > sizes[static_cast<size_t>(b)].height; });

	long bestArea = 0;
	for (int width = 16; width <= MAX_SIDE; width <<= 1)
	{
		std::vector<Place> places;
		const int used = pack(sizes, order, width, &places);
		if (used < 0 || used > MAX_SIDE)
			continue;
		// Two 10 x 10 rectangles at width 16 take two shelves and use 24 rows, rounded up to 32;
		// at width 32 they share a shelf and use 12, rounded up to 16. Both areas are 512 with a
		// longer side of 32, so the earlier 16 x 32 stays.
		const int height = powerOfTwoAtLeast(std::max(used, 1));
		const long area = static_cast<long>(width) * height;
		// Of equal areas the squarer sheet wins: it keeps within small texture limits.
		if (m_width == 0 || area < bestArea || (area == bestArea && std::max(width, height) < std::max(m_width, m_height)))
		{
			bestArea = area;
			m_width = width;
			m_height = height;
			m_places = places;
		}
	}
	if (m_width == 0)
		lang::throwError<lang::Exception>(lang::Format("The images do not fit on a sheet of {0,#} x {0,#} pixels",
			static_cast<int>(MAX_SIDE)));
}

int RectPacker::pack(const std::vector<Size>& sizes, const std::vector<int>& order, int width,
	std::vector<Place>* places)
{
	places->assign(sizes.size(), Place{0, 0});
	// A margin at the sheet's sides too: a texture repeats, so the first column
	// sits next to the last one when filtered.
	int x = MARGIN;
	int y = MARGIN;
	int shelfHeight = 0;
	for (int index : order)
	{
		const Size& size = sizes[static_cast<size_t>(index)];
		if (size.width + 2 * MARGIN > width || size.height > MAX_SIDE)
			return -1;
		// Cannot hold for the first rectangle of a shelf, as the width check above covers that
		// case.
		if (x + size.width + MARGIN > width)
		{
			y += shelfHeight + GAP;
			x = MARGIN;
			shelfHeight = 0;
		}
		(*places)[static_cast<size_t>(index)] = Place{x, y};
		x += size.width + GAP;
		shelfHeight = std::max(shelfHeight, size.height);
		if (y + shelfHeight + MARGIN > MAX_SIDE)
			return -1;
	}
	return y + shelfHeight + MARGIN;
}

} // datatool
