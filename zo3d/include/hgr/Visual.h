#ifndef HGR_VISUAL_H
#define HGR_VISUAL_H

#include <hgr/Node.h>
#include <lang/Array.h>
#include <math/float3.h>
#include <cstdint>

namespace gr
{
class Context;
class Shader;
}

namespace hgr
{

class Camera;

/**
 * Base of the nodes that can be drawn. Its bound covers all of space until a derived
 * visual computes a real one.
 */
class Visual : public Node
{
public:
	/** An enabled node of class VISUAL_CLASS with the all-covering bound. */
	Visual();

	/** The node copy (subtree included) and the bound. */
	Visual(const Visual& other);

	~Visual() override;

	/** Null: a visual that can be copied overrides it. */
	Node* clone() const override;

	/**
	 * Draws the visual with context as seen from camera. priority is the shader priority
	 * of the current pass.
	 */
	virtual void render(gr::Context* context, Camera* camera, int priority) = 0;

	/** Appends the visual's shaders to shaders. */
	virtual void getShaders(lang::Array<gr::Shader*>& shaders) = 0;

	/** Recomputes the bound. */
	virtual void computeBound() = 0;

	const math::float3& boundMin() const { return m_boundMin; }
	const math::float3& boundMax() const { return m_boundMax; }
	float boundRadius() const { return m_boundRadius; }

protected:
	math::float3 m_boundMin;
	math::float3 m_boundMax;
	float m_boundRadius;

private:
	/** Kept by copies; nothing else reads it. */
	int32_t m_reservedInt;

	Visual& operator=(const Visual&) = delete;
};

} // hgr

#endif
