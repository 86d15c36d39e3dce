#ifndef LINUX_ADVIEW_H
#define LINUX_ADVIEW_H

#include <lang/Object.h>

/** A rectangle in screen points: origin and size. */
struct AdRect
{
	float x;
	float y;
	float width;
	float height;
};

/**
 * A 2-D affine transform [a b; c d] with translation (tx, ty), applied to a
 * point p as (a·x + c·y + tx, b·x + d·y + ty), built the way views are
 * transformed: a translation made first, then rotations and translations
 * applied in front of what was built.
 */
struct AdTransform
{
	float a, b, c, d, tx, ty;

	static AdTransform identity();
	static AdTransform translation(float x, float y);
	/** The rotation by angle radians, then this transform. */
	AdTransform rotated(float angle) const;
	/** The translation by (x, y), then this transform. */
	AdTransform translated(float x, float y) const;
	bool isIdentity() const;
};

/** The view that shows an advertisement: where it lies, how it is turned, whether it is hidden. */
class AdView : public lang::Object
{
public:
	explicit AdView(const AdRect& frame);

	const AdRect& frame() const { return m_frame; }
	void setFrame(const AdRect& frame) { m_frame = frame; }

	/** The view's own rectangle: origin (0, 0) and the size it was made with. */
	AdRect bounds() const { return m_bounds; }

	const AdTransform& transform() const { return m_transform; }
	void setTransform(const AdTransform& transform) { m_transform = transform; }

	bool isHidden() const { return m_hidden; }
	void setHidden(bool hidden) { m_hidden = hidden; }

private:
	AdRect m_frame;
	AdRect m_bounds;
	AdTransform m_transform;
	bool m_hidden;
};

#endif
