/*
 * Builds 2D affine transforms for ad views, which start out visible and with the identity; a point
 * (x, y) maps to (x * a + y * c + tx, x * b + y * d + ty).
 */
#include <linux/AdView.h>
#include <cmath>

AdTransform AdTransform::identity()
{
	return AdTransform{1.f, 0.f, 0.f, 1.f, 0.f, 0.f};
}

AdTransform AdTransform::translation(float x, float y)
{
	return AdTransform{1.f, 0.f, 0.f, 1.f, x, y};
}

AdTransform AdTransform::rotated(float angle) const
{
	const float s = std::sin(angle);
	const float k = std::cos(angle);
	return AdTransform{k * a + s * c, k * b + s * d, -s * a + k * c, -s * b + k * d, tx, ty};
}

AdTransform AdTransform::translated(float x, float y) const
{
	// The step is taken along the turned axes: after a quarter turn, translated(1, 0) moves by
	// about (0, 1).
	return AdTransform{a, b, c, d, x * a + y * c + tx, x * b + y * d + ty};
}

bool AdTransform::isIdentity() const
{
	return a == 1.f && b == 0.f && c == 0.f && d == 1.f && tx == 0.f && ty == 0.f;
}

AdView::AdView(const AdRect& frame) :
	m_frame(frame), m_bounds{0.f, 0.f, frame.width, frame.height}, m_transform(AdTransform::identity()), m_hidden(false)
{
}
