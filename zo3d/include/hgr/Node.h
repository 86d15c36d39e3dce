#ifndef HGR_NODE_H
#define HGR_NODE_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/float3x4.h>
#include <cstdint>

namespace hgr
{

/**
 * Base of every scene object: a transform, flags (enabled bit and class id), a name and
 * the links of a tree. A parent holds its first child and each child holds its next
 * sibling, so a parent keeps all its children alive; a child holds no reference to its
 * parent. New children go to the front of their parent's list.
 */
class Node : public lang::Object
{
public:
	/** The class id, stored already shifted into bits 4 to 8 of the flags. */
	enum NodeClassId : uint16_t
	{
		NODE_CLASS = 0x00,
		VISUAL_CLASS = 0x80,
		PARTICLESYSTEM_CLASS = 0x90,
	};

	enum : uint16_t
	{
		FLAG_ENABLED = 0x0001,
		FLAG_CLASSID_MASK = 0x01F0,
	};

	/** An enabled plain node with the identity transform, no links and an empty name. */
	Node();

	/** A deep copy of the node and its subtree, with no parent; the source is unchanged. */
	Node(const Node& other);

	/** Detaches the node from its parent and lets go of every child. */
	~Node() override;

	/** A copy made with the copy constructor, owned by the caller. */
	virtual Node* clone() const;

	/**
	 * Prints a rule and then this node's subtree in pre-order to the debug output, each
	 * name indented 4 spaces for every ancestor up to the root of the whole tree.
	 */
	virtual void printHierarchy() const;

	/**
	 * Moves the node to the front of parent's child list. Throws lang::Exception for a
	 * null parent and for the node itself or one of its descendants, which would make a
	 * cycle.
	 */
	void linkTo(Node* parent);

	/** Removes the node from its parent's child list; a root is not changed. */
	void unlink();

	void setEnabled(bool enabled);
	bool enabled() const { return (m_flags & FLAG_ENABLED) != 0; }

	/** Replaces the class id (given already shifted) and keeps the other flag bits. */
	void setClassId(NodeClassId id);
	NodeClassId classId() const { return static_cast<NodeClassId>(m_flags & FLAG_CLASSID_MASK); }
	uint16_t flags() const { return m_flags; }

	void setName(const lang::String& name) { m_name = name; }
	const lang::String& name() const { return m_name; }

	void setTransform(const math::float3x4& transform) { m_transform = transform; }
	const math::float3x4& transform() const { return m_transform; }

	Node* parent() const { return m_parent; }
	Node* firstChild() const { return m_firstChild; }
	Node* nextSibling() const { return m_nextSibling; }
	Node* previousSibling() const { return m_previousSibling; }

	/** The last node of the child list, or null. */
	Node* lastChild() const;

	/** The number of ancestors up to the root of the tree. */
	int depth() const;

private:
	math::float3x4 m_transform;
	uint16_t m_flags;
	/** Kept by copies; nothing else reads it. */
	int16_t m_reserved;
	Node* m_parent;
	lang::Ptr<Node> m_firstChild;
	lang::Ptr<Node> m_nextSibling;
	Node* m_previousSibling;
	lang::String m_name;
	/** Zero in every node and copy; nothing reads them. */
	[[maybe_unused]] int32_t m_reservedWords[2];

	Node& operator=(const Node&) = delete;
};

} // hgr

#endif
