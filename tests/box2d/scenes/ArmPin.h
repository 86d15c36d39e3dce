#ifndef BOX2DSCENES_ARMPIN_H
#define BOX2DSCENES_ARMPIN_H

#include <box2d/b2_revolute_joint.h>

namespace box2dscenes
{

/**
 * The pin of the far-joint cases, the side-by-side scenes and the reach program alike: its
 * angle held within half a radian either way, and its motor turning at 2.5 radians a
 * second with at most 3,000, each where asked.
 */
inline void limitArmPin(b2RevoluteJointDef& pin, bool limit, bool motor)
{
	pin.enableLimit = limit;
	pin.lowerAngle = -0.5f;
	pin.upperAngle = 0.5f;
	pin.enableMotor = motor;
	pin.motorSpeed = 2.5f;
	pin.maxMotorTorque = 3000.0f;
}

} // namespace box2dscenes

#endif
