/*
 * Groups sprites at fixed offsets so that they can be measured and drawn as one. Each added sprite
 * triggers a new pass over the entries, which yields the common size and pivot that draw uses to
 * resolve its anchor.
 */
#include <game/CompoSprite.h>
#include <climits>

namespace game
{

CompoSprite::CompoSprite() :
	m_width(0),
	m_height(0),
	m_pivotX(0),
	m_pivotY(0)
{
}

CompoSprite::~CompoSprite()
{
}

void CompoSprite::addSprite(int index, const lang::String& name, float x, float y, Sprite* sprite)
{
	Entry entry;
	entry.spriteName = name;
	entry.sprite = sprite;
	entry.x = x;
	entry.y = y;
	entry.sheet = sprite->getSheet();
	m_sprites.add(index, entry);
	calculateBounds();
}

void CompoSprite::calculateBounds()
{
	if (m_sprites.size() == 0)
	{
		m_width = m_height = m_pivotX = m_pivotY = 0;
		return;
	}
	// Starting from the opposite extremes lets the first sprite set all four edges.
	int minLeft = INT_MAX;
	int minTop = INT_MAX;
	int maxRight = INT_MIN;
	int maxBottom = INT_MIN;
	for (const Entry& e : m_sprites)
	{
		// Bounds use offsets cut to whole pixels, while draw keeps their fractions.
		const int ix = static_cast<int>(e.x);
		const int iy = static_cast<int>(e.y);
		const Sprite* s = e.sprite;
		const int left = ix - s->getPivotX();
		const int top = iy - s->getPivotY();
		const int right = left + s->getWidth();
		const int bottom = top + s->getHeight();
		if (left < minLeft)
			minLeft = left;
		if (top < minTop)
			minTop = top;
		if (right > maxRight)
			maxRight = right;
		if (bottom > maxBottom)
			maxBottom = bottom;
	}
	m_width = maxRight - minLeft;
	m_height = maxBottom - minTop;
	// The pivot is the composite's origin measured from its top left corner, and it may lie
	// outside: a sprite 20 wide with pivot 5 at x 10 spans 5 to 25, so m_pivotX is -5.
	m_pivotX = -minLeft;
	m_pivotY = -minTop;
}

void CompoSprite::draw(gr::Context* context, float x, float y, Anchor anchor) const
{
	int dx = 0;
	switch (anchor.horizontal)
	{
	// With that pivot of -5 the left edge, at 5 from the origin, lands exactly on x. Anchors
	// without a case put the origin itself there.
	case Anchor::LEFT:		dx = m_pivotX; break;
	case Anchor::HCENTER:	dx = m_pivotX - (m_width >> 1); break;
	case Anchor::RIGHT:		dx = m_pivotX - m_width; break;
	default:				break;
	}
	int dy = 0;
	switch (anchor.vertical)
	{
	case Anchor::TOP:		dy = m_pivotY; break;
	case Anchor::VCENTER:	dy = m_pivotY - (m_height >> 1); break;
	case Anchor::BOTTOM:	dy = m_pivotY - m_height; break;
	default:				break;
	}
	x += static_cast<float>(dx);
	y += static_cast<float>(dy);

	const Anchor atPivot(Anchor::VPIVOT, Anchor::HPIVOT);
	for (const Entry& e : m_sprites)
		e.sprite->draw(context, x + e.x, y + e.y, atPivot);
}

} // game
