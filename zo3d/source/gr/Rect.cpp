/*
 * Compares rectangles edge by edge, so equality needs all four coordinates to match exactly.
 */
#include <gr/Rect.h>

namespace gr
{

bool Rect::operator==(const Rect& other) const
{
	return m_left == other.m_left && m_top == other.m_top && m_right == other.m_right && m_bottom == other.m_bottom;
}

} // gr
