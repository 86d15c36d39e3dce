#include <hgr/Node.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>

namespace hgr
{

Node::Node() :
	m_transform(1.f),
	m_flags(FLAG_ENABLED),
	m_reserved(-1),
	m_parent(nullptr),
	m_previousSibling(nullptr),
	m_reservedWords{0, 0}
{
}

Node::Node(const Node& other) :
	lang::Object(other),
	m_transform(other.m_transform),
	m_flags(other.m_flags),
	m_reserved(other.m_reserved),
	m_parent(nullptr),
	m_previousSibling(nullptr),
	m_name(other.m_name),
	m_reservedWords{0, 0}
{
	try
	{
		// Each copy goes to the front, so walking the source from its last child back
		// leaves the copies in the source's order. A child that cannot copy itself
		// (a visual that does not override clone) is left out.
		for (const Node* child = other.lastChild(); child; child = child->m_previousSibling)
			if (Node* copy = child->clone())
				copy->linkTo(this);
	}
	catch (...)
	{
		// No destructor runs for a node whose construction failed: the copies made so
		// far must not be left pointing at it.
		while (m_firstChild)
			m_firstChild->unlink();
		throw;
	}
}

Node::~Node()
{
	// A linked node is held by its list, so it is never destroyed with a parent: only the
	// children need letting go. Each one that nobody else holds is destroyed in turn.
	while (m_firstChild)
		m_firstChild->unlink();
}

Node* Node::clone() const
{
	return new Node(*this);
}

Node* Node::lastChild() const
{
	Node* child = m_firstChild;
	while (child && child->m_nextSibling)
		child = child->m_nextSibling;
	return child;
}

int Node::depth() const
{
	int depth = 0;
	for (const Node* node = m_parent; node; node = node->m_parent)
		++depth;
	return depth;
}

void Node::linkTo(Node* parent)
{
	if (!parent)
		lang::throwError<lang::Exception>(lang::Format("Cannot link node \"{0}\" to no parent", m_name));
	for (const Node* node = parent; node; node = node->m_parent)
		if (node == this)
			lang::throwError<lang::Exception>(lang::Format(
				"Cannot link node \"{0}\" under itself or one of its descendants", m_name));

	// Held here while the old parent lets go of it.
	lang::Ptr<Node> keep(this);
	unlink();
	m_nextSibling = parent->m_firstChild;
	if (m_nextSibling)
		m_nextSibling->m_previousSibling = this;
	m_parent = parent;
	parent->m_firstChild = this;
}

void Node::unlink()
{
	if (!m_parent)
		return;

	// Held here until the links are mended; the release at the end may destroy the node.
	lang::Ptr<Node> keep(this);
	if (m_parent->m_firstChild.ptr() == this)
	{
		m_parent->m_firstChild = m_nextSibling;
		if (m_nextSibling)
			m_nextSibling->m_previousSibling = nullptr;
	}
	else
	{
		if (m_previousSibling)
			m_previousSibling->m_nextSibling = m_nextSibling;
		if (m_nextSibling)
			m_nextSibling->m_previousSibling = m_previousSibling;
	}
	m_parent = nullptr;
	m_nextSibling = nullptr;
	m_previousSibling = nullptr;
}

void Node::setEnabled(bool enabled)
{
	if (enabled)
		m_flags |= FLAG_ENABLED;
	else
		m_flags &= ~FLAG_ENABLED;
}

void Node::setClassId(NodeClassId id)
{
	m_flags = static_cast<uint16_t>((m_flags & ~FLAG_CLASSID_MASK) | (id & FLAG_CLASSID_MASK));
}

void Node::printHierarchy() const
{
	lang::Debug::printf("---------------------------------------------------------\n");

	// Walked along the links rather than recursively, and the indentation is a string of
	// its own, so no depth of tree overruns the stack or a line buffer.
	const int baseDepth = depth();
	int level = 0;
	const Node* node = this;
	while (node)
	{
		lang::String indent;
		for (int i = 0; i < baseDepth + level; ++i)
			indent += "    ";
		lang::Debug::printf("%s%s\n", indent.c_str(), node->m_name.c_str());

		if (node->m_firstChild)
		{
			node = node->m_firstChild;
			++level;
			continue;
		}
		while (node != this && !node->m_nextSibling)
		{
			node = node->m_parent;
			--level;
		}
		node = node == this ? nullptr : node->m_nextSibling.ptr();
	}
}

} // hgr
