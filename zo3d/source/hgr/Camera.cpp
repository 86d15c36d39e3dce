#include <hgr/Camera.h>

namespace hgr
{

Camera::Camera() :
	m_front(1.f),
	m_worldTransform(1.f),
	m_viewTransform(1.f)
{
}

Node* Camera::clone() const
{
	return new Camera(*this);
}

void Camera::setWorldTransform(const math::float3x4& world)
{
	m_worldTransform = world;

	// The inverse of a rotation and a translation: the transposed rotation, and the
	// position turned back by it and negated.
	math::float3x4 view(1.f);
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c)
			view(r, c) = world(c, r);
	view.setTranslation(-view.rotate(world.getTranslation()));
	m_viewTransform = view;
}

} // hgr
