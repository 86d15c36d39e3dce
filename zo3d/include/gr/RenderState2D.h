#ifndef GR_RENDERSTATE2D_H
#define GR_RENDERSTATE2D_H

#include <gr/Rect.h>
#include <math/float2.h>

namespace gr
{

/**
 * The 2-D drawing state of a rendering context: every 2-D shape is placed through it.
 * Callers edit the context's copy in place and reset it by assigning a default one.
 */
class RenderState2D
{
public:
	/** Clip rectangle in rotated screen pixels. */
	Rect clip;
	/** 2 x 2 rotation about the pivot: x' = r[0][0]·x + r[1][0]·y, y' = r[0][1]·x + r[1][1]·y. */
	float rotation[2][2];
	/** Added to every position, in pixels. */
	math::float2 translation;
	/** Zooms the whole 2-D space about the top-left corner of the screen. */
	math::float2 scale;
	/** Point of a shape, relative to its position, that the rotation turns about. */
	math::float2 pivot;
	/**
	 * Values no drawing operation reads; they are kept, copied and compared (the batcher
	 * starts a new batch when one of the last six changes).
	 */
	unsigned int userWord0;
	unsigned int userWord1;
	bool userFlag0;
	int userInt0;
	int userInt1;
	bool userFlag1;
	int userInt2;
	float userFloat0;
	/** Overall opacity. */
	float alphaFactor;
	/** Rotation angle in radians that goes with rotation; 0 lets images skip the rotation. */
	float angle;

	RenderState2D() :
		clip(Rect::unclipped()),
		rotation{{1.f, 0.f}, {0.f, 1.f}},
		translation(0.f, 0.f),
		scale(1.f, 1.f),
		pivot(0.f, 0.f),
		userWord0(0),
		userWord1(0),
		userFlag0(true),
		userInt0(1),
		userInt1(5),
		userFlag1(false),
		userInt2(0),
		userFloat0(0.f),
		alphaFactor(1.f),
		angle(0.f)
	{
	}
};

} // gr

#endif
