#ifndef HGR_CAMERA_H
#define HGR_CAMERA_H

#include <hgr/Node.h>
#include <math/float3x4.h>

namespace hgr
{

/**
 * The viewpoint handed to drawing: a front-plane distance and a placement in world
 * space. The camera looks along its +z axis. Its placement is given directly in world
 * space (a parent's transform plays no part), and the view transform, world space to
 * camera space, follows every change of it.
 */
class Camera : public Node
{
public:
	/** At the origin, looking along world +z, front plane at distance 1. */
	Camera();

	Node* clone() const override;

	/** The distance of the front clipping plane. */
	float front() const { return m_front; }
	void setFront(float front) { m_front = front; }

	/**
	 * Places the camera: the first three columns are its X, Y and Z axes in world space
	 * (orthonormal), the fourth its position.
	 */
	void setWorldTransform(const math::float3x4& world);

	const math::float3x4& worldTransform() const { return m_worldTransform; }

	/** World space to camera space: the inverse of the world transform. */
	const math::float3x4& viewTransform() const { return m_viewTransform; }

private:
	float m_front;
	math::float3x4 m_worldTransform;
	math::float3x4 m_viewTransform;
};

} // hgr

#endif
