#ifndef GAMEDRAWING_H
#define GAMEDRAWING_H

#include <game/Anchor.h>
#include <gr/RenderState2D.h>

#include <cmath>

// Small helpers shared by the world's drawing code.
namespace gamedrawing
{

/** Every world sprite is placed by its pivot. */
inline game::Anchor pivotAnchor()
{
	return game::Anchor(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
}

/** The render state's angle and the rotation matrix that goes with it. */
inline void setAngle(gr::RenderState2D& state, float angle)
{
	state.angle = angle;
	state.rotation[0][0] = std::cos(angle);
	state.rotation[0][1] = std::sin(angle);
	state.rotation[1][0] = -std::sin(angle);
	state.rotation[1][1] = std::cos(angle);
}

} // gamedrawing

#endif
