#include <hgr/Visual.h>

namespace hgr
{

// Large enough to hold any scene, so culling never drops a visual whose bound is unknown.
static const float s_unbounded = 1e10f;

Visual::Visual() :
	m_boundMin(-s_unbounded, -s_unbounded, -s_unbounded),
	m_boundMax(s_unbounded, s_unbounded, s_unbounded),
	m_boundRadius(s_unbounded),
	m_reservedInt(0)
{
	setClassId(VISUAL_CLASS);
	setEnabled(true);
}

Visual::Visual(const Visual& other) :
	Node(other),
	m_boundMin(other.m_boundMin),
	m_boundMax(other.m_boundMax),
	m_boundRadius(other.m_boundRadius),
	m_reservedInt(other.m_reservedInt)
{
}

Visual::~Visual()
{
}

Node* Visual::clone() const
{
	return nullptr;
}

} // hgr
