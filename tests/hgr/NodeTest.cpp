/*
 * Checks how scene nodes are linked, unlinked, printed, copied and destroyed, and how a visual's
 * defaults and a camera's view transform come out. The fixture makes a parent and three children
 * but leaves them unlinked, so a test chooses when the tree forms. Tests compare the child list by
 * name and the number of living nodes, which shows both the order and the ownership.
 * Reference-counted pointers in the fixture keep nodes alive until a test drops them on purpose.
 */
#include <hgr/Camera.h>
#include <hgr/Node.h>
#include <hgr/Visual.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using hgr::Node;

namespace
{

/** A node that counts how many of its kind are alive. */
class CountedNode : public Node
{
public:
	// Shared by all tests in the process, so a node leaked by one test would upset the counts of
	// the next; TearDown expects it back at 0.
	static int sm_live;

	explicit CountedNode(const char* name) { setName(name); ++sm_live; }
	// The destructor counts down for copies too, so a copy has to count itself here or the total
	// would go negative.
	CountedNode(const CountedNode& other) : Node(other) { ++sm_live; }
	~CountedNode() override { --sm_live; }

	Node* clone() const override { return new CountedNode(*this); }
};

int CountedNode::sm_live = 0;

/** The smallest drawable node: a visual that keeps the base's clone (null). */
class PlainVisual : public hgr::Visual
{
public:
	void render(gr::Context*, hgr::Camera*, int) override {}
	void getShaders(lang::Array<gr::Shader*>&) override {}
	void computeBound() override {}
};

typedef std::vector<std::string> Names;

/** The names of a node's children in list order, checked against the backward links. */
Names children(const Node* parent)
{
	Names names;
	const Node* previous = nullptr;
	// The expectations don't stop the walk, so a broken back link is reported and the full name
	// list is still returned.
	for (const Node* child = parent->firstChild(); child; child = child->nextSibling())
	{
		EXPECT_EQ(parent, child->parent());
		EXPECT_EQ(previous, child->previousSibling()) << child->name().c_str();
		names.push_back(child->name().c_str());
		previous = child;
	}
	return names;
}

/** What printHierarchy writes to the debug output. */
std::string printed(const Node* node)
{
	// Set just for this call and removed afterwards, so that other tests run without it. The
	// capture starts before printing, as text written earlier would be missed.
	setenv("ZO_DEBUG", "1", 1);
	testing::internal::CaptureStderr();
	node->printHierarchy();
	const std::string text = testing::internal::GetCapturedStderr();
	unsetenv("ZO_DEBUG");
	return text;
}

// The line of 57 dashes that comes first in each printout, before the root of the printed subtree.
const std::string s_rule = std::string(57, '-') + "\n";

class NodeTest : public ::testing::Test
{
protected:
	lang::Ptr<Node> p = new CountedNode("p");
	lang::Ptr<Node> a = new CountedNode("a");
	lang::Ptr<Node> b = new CountedNode("b");
	lang::Ptr<Node> c = new CountedNode("c");

	void linkAbc()
	{
		a->linkTo(p);
		b->linkTo(p);
		c->linkTo(p);
	}

	void TearDown() override
	{
		// Runs from right to left, so the children are released before the parent. The test body's
		// local pointers are already gone by now, so a count above 0 means that a node leaked.
		p = a = b = c = nullptr;
		EXPECT_EQ(0, CountedNode::sm_live);
	}
};

} // namespace

TEST_F(NodeTest, NewChildrenGoToTheFront)
{
	linkAbc();
	EXPECT_EQ((Names{"c", "b", "a"}), children(p));
	EXPECT_EQ(nullptr, p->parent());
	EXPECT_EQ(a.ptr(), p->lastChild());
}

TEST_F(NodeTest, PrintHierarchyIndentsByDepthInTheWholeTree)
{
	linkAbc();
	lang::Ptr<Node> d = new CountedNode("d");
	lang::Ptr<Node> e = new CountedNode("e");
	d->linkTo(b);
	e->linkTo(d);
	// Four spaces per level: e is at depth 3 and gets 12. The last child linked is printed first.
	EXPECT_EQ(s_rule + "p\n    c\n    b\n        d\n            e\n    a\n", printed(p));
	// Printed from inside the tree: the subtree only, indented from the tree's root.
	EXPECT_EQ(s_rule + "        d\n            e\n", printed(d));
}

TEST_F(NodeTest, PrintHierarchyOfADeepTreeIndentsEveryLevel)
{
	// Far deeper than a 256-byte line holds.
	std::vector<lang::Ptr<Node>> chain;
	// The root has no name, so its line is empty; this is why the expected text has a newline
	// straight after the rule.
	chain.push_back(new Node);
	for (int i = 1; i < 200; ++i)
	{
		chain.push_back(new Node);
		chain.back()->setName(std::to_string(i).c_str());
		chain.back()->linkTo(chain[i - 1]);
	}
	const std::string text = printed(chain[0]);
	EXPECT_EQ(0u, text.find(s_rule + "\n    1\n        2\n"));
	const std::string deepest = "\n" + std::string(4 * 199, ' ') + "199\n";
	EXPECT_EQ(text.size() - deepest.size(), text.rfind(deepest)) << "the last line, indented in full";
	// One line for the rule and one for each of the 200 nodes.
	EXPECT_EQ(201, std::count(text.begin(), text.end(), '\n'));
}

TEST_F(NodeTest, LinkingUnderItselfOrADescendantIsRefused)
{
	linkAbc();
	lang::Ptr<Node> d = new CountedNode("d");
	d->linkTo(b);
	EXPECT_THROW(p->linkTo(p), lang::Exception);
	EXPECT_THROW(p->linkTo(b), lang::Exception);
	EXPECT_THROW(p->linkTo(d), lang::Exception);
	EXPECT_THROW(b->linkTo(nullptr), lang::Exception);
	EXPECT_EQ((Names{"c", "b", "a"}), children(p)) << "a refused link changes nothing";
	EXPECT_EQ(nullptr, p->parent());
	EXPECT_EQ(b.ptr(), d->parent());
}

TEST_F(NodeTest, LinkToMovesANodeBetweenParentsAndKeepsItAlive)
{
	linkAbc();
	lang::Ptr<Node> q = new CountedNode("q");
	// A raw pointer, so that dropping b leaves the link to p as the sole owner. The move must not
	// let the count reach zero between the two parents.
	Node* held = b;
	b = nullptr;
	held->linkTo(q);
	EXPECT_EQ((Names{"c", "a"}), children(p));
	EXPECT_EQ((Names{"b"}), children(q));
	EXPECT_EQ(1, held->referenceCount()) << "its new parent alone holds it";

	a->linkTo(p);
	EXPECT_EQ((Names{"a", "c"}), children(p)) << "relinking to the same parent moves it to the front";
}

TEST_F(NodeTest, UnlinkJoinsTheNeighbours)
{
	// The list is c, b, a, so the cases remove the middle, the first and the last child.
	const struct
	{
		Node* unlinked;
		Names left;
	} cases[] = {{b, {"c", "a"}}, {c, {"b", "a"}}, {a, {"c", "b"}}};
	for (const auto& test : cases)
	{
		linkAbc();
		Node* node = test.unlinked;
		node->unlink();
		EXPECT_EQ(test.left, children(p)) << node->name().c_str();
		EXPECT_EQ(nullptr, node->parent());
		EXPECT_EQ(nullptr, node->nextSibling());
		EXPECT_EQ(nullptr, node->previousSibling());
		// Empties p before the next case. The node under test is already a root here, so this
		// unlinks it a second time.
		for (Node* n : {a.ptr(), b.ptr(), c.ptr()})
			n->unlink();
	}
	p->unlink();
	EXPECT_EQ(nullptr, p->parent()) << "unlinking a root does nothing";
}

TEST_F(NodeTest, UnlinkDestroysASubtreeNobodyElseHolds)
{
	linkAbc();
	lang::Ptr<Node> d = new CountedNode("d");
	d->linkTo(b);
	Node* held = b;
	b = nullptr;
	d = nullptr;
	// These are p, a, b, c and d; b and d now live through their parents' references alone.
	EXPECT_EQ(5, CountedNode::sm_live);
	// Frees b, and d with it, so held dangles from here on and just p is examined.
	held->unlink();
	EXPECT_EQ(3, CountedNode::sm_live) << "b and its child d are gone";
	EXPECT_EQ((Names{"c", "a"}), children(p));
}

TEST_F(NodeTest, DestroyingAParentKeepsChildrenHeldElsewhereAsRoots)
{
	linkAbc();
	p = nullptr;
	// The three children outlive p through the fixture's pointers. In the list c, b, a, b had a
	// neighbour on either side, so stale sibling links would show.
	EXPECT_EQ(3, CountedNode::sm_live);
	EXPECT_EQ(nullptr, b->parent());
	EXPECT_EQ(nullptr, b->nextSibling());
	EXPECT_EQ(nullptr, a->previousSibling());
}

TEST_F(NodeTest, CopyMakesADeepCopyInTheSameOrder)
{
	linkAbc();
	lang::Ptr<Node> d = new CountedNode("d");
	d->linkTo(b);
	math::float3x4 moved(1.f);
	moved.setTranslation(math::float3(1.f, 2.f, 3.f));
	b->setTransform(moved);
	p->setEnabled(false);

	lang::Ptr<Node> copy = p->clone();
	EXPECT_EQ(nullptr, copy->parent());
	EXPECT_EQ(lang::String("p"), copy->name());
	EXPECT_FALSE(copy->enabled());
	EXPECT_EQ((Names{"c", "b", "a"}), children(copy));
	// The second child in the order c, b, a is the copy of b.
	const Node* copiedB = copy->firstChild()->nextSibling();
	EXPECT_NE(b.ptr(), copiedB);
	// Row 2, column 3 holds the z translation, set to 3 above.
	EXPECT_EQ(3.f, copiedB->transform()(2, 3));
	EXPECT_EQ((Names{"d"}), children(copiedB));
	EXPECT_EQ((Names{"c", "b", "a"}), children(p)) << "the source is unchanged";
	EXPECT_EQ((Names{"d"}), children(b));
}

TEST_F(NodeTest, CopySkipsChildrenThatCannotCopyThemselves)
{
	linkAbc();
	// Its clone returns null, so p's copy has to go on without it and still take the other three.
	lang::Ptr<PlainVisual> visual = new PlainVisual;
	visual->setName("v");
	visual->linkTo(p);
	lang::Ptr<Node> copy = p->clone();
	EXPECT_EQ((Names{"c", "b", "a"}), children(copy));
	EXPECT_EQ((Names{"v", "c", "b", "a"}), children(p));
}

TEST_F(NodeTest, FlagsKeepTheEnabledBitAndTheClassIdApart)
{
	EXPECT_EQ(1, p->flags());
	EXPECT_EQ(math::float3(0.f, 0.f, 0.f), p->transform().getTranslation());
	EXPECT_EQ(1.f, p->transform()(1, 1));
	p->setClassId(Node::PARTICLESYSTEM_CLASS);
	// The class id fills the upper bits, 0x90, and the enabled flag is bit 0.
	EXPECT_EQ(0x91, p->flags());
	p->setEnabled(false);
	EXPECT_EQ(0x90, p->flags());
	// The new id must replace the old one: merely or-ing 0x80 into 0x90 would leave 0x90.
	p->setClassId(Node::VISUAL_CLASS);
	EXPECT_EQ(0x80, p->flags());
	p->setEnabled(true);
	EXPECT_EQ(0x81, p->flags());
}

TEST(VisualTest, AFreshVisualIsEnabledAndBoundsAllSpace)
{
	PlainVisual visual;
	EXPECT_EQ(0x81, visual.flags());
	EXPECT_EQ(hgr::Node::VISUAL_CLASS, visual.classId());
	EXPECT_EQ(math::float3(-1e10f, -1e10f, -1e10f), visual.boundMin());
	EXPECT_EQ(math::float3(1e10f, 1e10f, 1e10f), visual.boundMax());
	EXPECT_EQ(1e10f, visual.boundRadius());
	EXPECT_EQ(nullptr, visual.clone());
}

TEST(CameraTest, ViewTransformUndoesThePlacement)
{
	hgr::Camera camera;
	EXPECT_EQ(1.f, camera.front());
	// Turned a quarter about y (looking along world -x) and standing at (1, 2, 3).
	math::float3x4 world(0.f);
	// The columns are the camera's x, y and z axes in world space, so its z axis, the viewing
	// direction, is (-1, 0, 0).
	world.setColumn(0, math::float3(0.f, 0.f, 1.f));
	world.setColumn(1, math::float3(0.f, 1.f, 0.f));
	world.setColumn(2, math::float3(-1.f, 0.f, 0.f));
	world.setTranslation(math::float3(1.f, 2.f, 3.f));
	camera.setWorldTransform(world);

	math::float3 seen;
	// Relative to the camera the point is (-5, 0, 0). Its products with the three axes give (0, 0,
	// 5), exact in floats, so no tolerance is needed.
	camera.viewTransform().transform(math::float3(-4.f, 2.f, 3.f), &seen);
	EXPECT_EQ(math::float3(0.f, 0.f, 5.f), seen) << "a point 5 ahead of the camera";
	// Here the offset is (0, 0, 2), which lies along the camera's x axis and gives (2, 0, 0).
	camera.viewTransform().transform(math::float3(1.f, 2.f, 5.f), &seen);
	EXPECT_EQ(math::float3(2.f, 0.f, 0.f), seen) << "a point on the camera's x axis";
}
