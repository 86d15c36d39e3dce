// Joints by name: names are not unique, a name finds the first living joint that
// bears it, each joint mirrors into its own table, and a joint's record goes with its
// object or its level.
#include "support/JointsFixture.h"

#include <box2d/box2d.h>

#include <lang/HashTable.h>

#include <algorithm>
#include <string>
#include <vector>

using gametest::JointsTest;

namespace
{

const float FRAME = 1.f / 30.f;

} // namespace

TEST_F(JointsTest, JointsOfOneNameAreCheckedTogetherAndDestroyedFirstFirst)
{
	run("createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b', motor = true, motorSpeed = 2, limit = true, upperLimit = 1})\n"
		"createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'c', motor = true, motorSpeed = 3, limit = true, upperLimit = 1})");
	turn("b", 1.5f);
	turn("c", 1.5f);
	run("checkJointLimits('r')");
	EXPECT_FLOAT_EQ(-2.f, revolute("b")->GetMotorSpeed());
	EXPECT_FLOAT_EQ(-3.f, revolute("c")->GetMotorSpeed());

	run("destroyJoint('r')");
	EXPECT_EQ(nullptr, joint("b"));
	EXPECT_NE(nullptr, joint("c"));
	// The survivor keeps its mirror; the last one destroyed takes it along.
	EXPECT_TRUE(isTrue("objects.joints.r.end2 == 'c'"));
	revolute("c")->SetMotorSpeed(3.f);
	run("checkJointLimits('r')");
	EXPECT_FLOAT_EQ(-3.f, revolute("c")->GetMotorSpeed());
	run("destroyJoint('r')");
	EXPECT_EQ(nullptr, joint("c"));
	EXPECT_TRUE(isTrue("objects.joints.r == nil"));
}

TEST_F(JointsTest, LoadingALevelRemovesEveryObjectAndJoint)
{
	run("createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b'})\n"
		"createJoint({type = 1, name = 'd', end1 = 'b', end2 = 'c'})\n"
		"loadLevel('next')");
	EXPECT_EQ(nullptr, body("a"));
	EXPECT_EQ(nullptr, body("b"));
	// The mirrors stay for the scripts to clear; the records are gone.
	EXPECT_TRUE(isTrue("objects.world.a ~= nil and objects.joints.r ~= nil"));
	run("destroyJoint('r') checkJointLimits('d')");
	EXPECT_TRUE(isTrue("objects.joints.r ~= nil"));

	// The names are free again.
	run("createBox('a', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 0)\n"
		"createBox('b', '', 0, 2, 1, 1, 1, 0.5, 0, true, false, 0)\n"
		"createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b'})");
	EXPECT_EQ(1, jointCount("a"));
}

TEST_F(JointsTest, RemovingAnObjectDropsTheJointsThatNameIt)
{
	run("createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b'})\n"
		"createJoint({type = 1, name = 'd', end1 = 'b', end2 = 'c'})\n"
		"createJoint({type = 2, name = 'w', end1 = 'a', end2 = 'c'})\n"
		"removeObject('b')");
	EXPECT_EQ(nullptr, body("b"));
	EXPECT_EQ(1, jointCount("a"));
	EXPECT_EQ(1, jointCount("c"));
	EXPECT_TRUE(isTrue("objects.joints.r == nil and objects.joints.d == nil and objects.joints.w.end2 == 'c'"));
	// Only "w" is left for the name-based operations; a name no object has drops nothing.
	run("removeObject('nobody') destroyJoint('d') destroyJoint('w')");
	EXPECT_EQ(0, jointCount("a"));
	EXPECT_TRUE(isTrue("objects.joints.w == nil"));
}

TEST_F(JointsTest, AFrameAfterOneOfTwoJointsOfOneNameGoesPublishesTheOther)
{
	// Two revolute joints named "r": from "a" to "b" (first) and from "a" to "c".
	struct Case { const char* removal; const char* survivorEnd; };
	const Case cases[] = {
		{"destroyJoint('r')", "c"},
		{"removeObject('b')", "c"},
		{"removeObject('c')", "b"},
		// A script may drop the mirror itself: the frame goes on without it.
		{"objects.joints.r = nil", nullptr},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.removal);
		makeWorld();
		run("createBox('a', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 0)\n"
			"createBox('b', '', 3, 4, 1, 1, 1, 0.5, 0, true, false, 0)\n"
			"createBox('c', '', 10, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n"
			"createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b', x1 = 1})\n"
			"createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'c', x1 = 1})\n"
			"setPhysicsEnabled(true)\n" + std::string(c.removal));
		for (int frame = 0; frame < 3; ++frame)
			ASSERT_EQ("", frameFailure(FRAME));
		if (!c.survivorEnd)
		{
			EXPECT_TRUE(isTrue("objects.joints.r == nil"));
			continue;
		}
		EXPECT_TRUE(isTrue(std::string("objects.joints.r.end2 == '") + c.survivorEnd + "'"));
		// The survivor's anchor on its second end is published each frame (its table said 0).
		const b2Vec2 anchor = joint(c.survivorEnd)->GetAnchorB();
		ASSERT_GT(anchor.x, 0.5f);
		EXPECT_NEAR(anchor.x, number("objects.joints.r.x2"), 1e-4);
		EXPECT_NEAR(anchor.y, number("objects.joints.r.y2"), 1e-4);
	}
}

TEST_F(JointsTest, JointsOfOneNameEachWriteOnlyTheirOwnMirror)
{
	// "r" from "a" to "b" turns on a motor; the later "r" from "a" to "c" keeps
	// the body points its table was given.
	makeWorld();
	run("createBox('a', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 0)\n"
		"createBox('b', '', 3, 4, 1, 1, 1, 0.5, 0, true, false, 0)\n"
		"createBox('c', '', 10, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n"
		"createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b', motor = true, motorSpeed = 1})\n"
		"first = objects.joints.r\n"
		"createJoint({type = 1, name = 'r', end1 = 'a', end2 = 'c', coordType = 2, x1 = 0.25, y1 = 0, x2 = 0.5, y2 = 0})\n"
		"setJointParameters({name = 'r', motorSpeed = 5})\n"
		"setPhysicsEnabled(true)");
	for (int frame = 0; frame < 3; ++frame)
		ASSERT_EQ("", frameFailure(FRAME));
	// The motor's change and the first joint's anchors go to its own mirror.
	EXPECT_FLOAT_EQ(5.f, revolute("b")->GetMotorSpeed());
	EXPECT_TRUE(isTrue("first.motorSpeed == 5 and first.x2 ~= 0"));
	EXPECT_TRUE(isTrue("objects.joints.r.motorSpeed == nil and objects.joints.r.x1 == 0.25 and "
		"objects.joints.r.x2 == 0.5 and objects.joints.r.y2 == 0"));
	run("destroyJoint('r')");
	ASSERT_EQ("", frameFailure(FRAME));
	EXPECT_TRUE(isTrue("objects.joints.r.end2 == 'c' and objects.joints.r.motorSpeed == nil and "
		"objects.joints.r.x2 == 0.5"));
}

TEST_F(JointsTest, TheTableANameHoldsNowMirrorsTheNewestJointOfThatName)
{
	// Two revolute joints "r": the older from "a" to "b", the newer from "a" to "c".
	// The scripts then put a table of their own under the name.
	run("createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b', x1 = 1, motor = true, motorSpeed = 1})\n"
		"first = objects.joints.r\n"
		"createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'c', x1 = 1})\n"
		"mine = {name = 'r', type = 3, end1 = 'a', end2 = 'c', note = 'mine'}\n"
		"objects.joints.r = mine\n"
		"setJointParameters({name = 'r', motorSpeed = 5})\n"
		"setPhysicsEnabled(true)");
	for (int frame = 0; frame < 3; ++frame)
		ASSERT_EQ("", frameFailure(FRAME));
	// The older joint, found first by name, writes only its own table.
	EXPECT_FLOAT_EQ(5.f, revolute("b")->GetMotorSpeed());
	EXPECT_TRUE(isTrue("first.motorSpeed == 5 and mine.motorSpeed == nil"));
	EXPECT_NEAR(revolute("b")->GetAnchorB().x, number("first.x2"), 1e-4);
	// The newer one writes the scripts' table.
	EXPECT_NEAR(revolute("c")->GetAnchorB().x, number("mine.x2"), 1e-4);
	EXPECT_NEAR(revolute("c")->GetAnchorB().y, number("mine.y2"), 1e-4);

	// The older one goes: the name still holds the scripts' table, and the newer
	// joint, now found first, writes its parameters there.
	run("destroyJoint('r')\n"
		"setJointParameters({name = 'r', motor = true, motorSpeed = 7, upperLimit = 2})");
	EXPECT_TRUE(isTrue("objects.joints.r == mine"));
	place("c", 12.f, 1.f);
	ASSERT_EQ("", frameFailure(FRAME));
	EXPECT_FLOAT_EQ(7.f, revolute("c")->GetMotorSpeed());
	EXPECT_TRUE(isTrue("mine.motor == true and mine.motorSpeed == 7 and mine.upperLimit == 2 and mine.note == 'mine'"));
	const b2Vec2 anchor = revolute("c")->GetAnchorB();
	EXPECT_NEAR(anchor.x, number("mine.x2"), 1e-4);

	// A saved level holds what the scripts' table holds.
	run("saveLevel('kept')");
	writeData("levels/kept.lua", folder.read("docs/kept.lua"));
	run("loadLevelFile('levels/kept', '') loadLevel('kept')");
	EXPECT_TRUE(isTrue("loadedObjects.joints.r.note == 'mine' and loadedObjects.joints.r.motorSpeed == 7 and "
		"loadedObjects.joints.r.upperLimit == 2"));
	EXPECT_NEAR(anchor.x, number("loadedObjects.joints.r.x2"), 1e-4);
}

TEST_F(JointsTest, NamesakesKeepTheirOrderWhenOneOfThemGoes)
{
	// Three revolute joints "r" from "a", to "b", "c" and "d" in that order; one goes,
	// and the others are then found first-made first, one after the other, while the
	// name's table stays with the newest that lives.
	struct Case { const char* removal; std::vector<const char*> survivors; };
	const Case cases[] = {
		{"removeObject('b')", {"c", "d"}},
		{"removeObject('c')", {"b", "d"}},
		{"removeObject('d')", {"b", "c"}},
		{"destroyJoint('r')", {"c", "d"}},
		// A namesake made after one in the middle went comes last.
		{"removeObject('c') createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'e'})", {"b", "d", "e"}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.removal);
		makeWorld();
		addBoxes();
		run("createBox('d', '', -10, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n"
			"createBox('e', '', 0, 10, 1, 1, 1, 0.5, 0, true, false, 0)\n"
			"for _, to in _G.ipairs({'b', 'c', 'd'}) do createJoint({type = 3, name = 'r', end1 = 'a', end2 = to}) end\n" +
			std::string(c.removal));
		const std::string newest = c.survivors.back();
		for (size_t i = 0; i < c.survivors.size(); ++i)
		{
			const char* first = c.survivors[i];
			SCOPED_TRACE(first);
			EXPECT_TRUE(isTrue("objects.joints.r.end2 == '" + newest + "'"));
			run("setJointParameters({name = 'r', motorSpeed = 7})");
			ASSERT_NE(nullptr, joint(first));
			EXPECT_FLOAT_EQ(7.f, revolute(first)->GetMotorSpeed());
			for (size_t j = i + 1; j < c.survivors.size(); ++j)
				EXPECT_FLOAT_EQ(0.f, revolute(c.survivors[j])->GetMotorSpeed()) << c.survivors[j];
			run("destroyJoint('r')");
			EXPECT_EQ(nullptr, joint(first));
		}
		EXPECT_TRUE(isTrue("objects.joints.r == nil"));
		EXPECT_EQ(0, jointCount("a"));
	}
}

TEST_F(JointsTest, NamesOfOneHashFindEachItsOwnJoint)
{
	// "Aa" and "BB" hash alike under the name table's hash, and so does any string of
	// them: twenty names of one hash, more than a chain keeps without an index.
	std::vector<std::string> names;
	for (int i = 0; i < 20; ++i)
	{
		std::string name;
		for (int bit = 0; bit < 5; ++bit)
			name += (i >> bit) & 1 ? "BB" : "Aa";
		names.push_back(name);
	}
	const lang::Hash<lang::String> hash;
	for (const std::string& name : names)
		ASSERT_EQ(hash(lang::String(names[0].c_str())), hash(lang::String(name.c_str()))) << name;

	for (size_t i = 0; i < names.size(); ++i)
	{
		run("createJoint({type = 3, name = '" + names[i] + "', end1 = 'a', end2 = '" + (i % 2 ? "c" : "b") +
			"', motor = true, motorSpeed = " + std::to_string(i + 1) + "})");
	}
	for (size_t i = 0; i < names.size(); ++i)
		run("setJointParameters({name = '" + names[i] + "', maxTorque = " + std::to_string(100 + i) + "})");
	for (size_t i = 1; i < names.size(); i += 2)
		run("destroyJoint('" + names[i] + "')");
	EXPECT_EQ(10, jointCount("a"));
	EXPECT_EQ(10, jointCount("b"));
	for (size_t i = 0; i < names.size(); ++i)
	{
		SCOPED_TRACE(names[i]);
		const std::string mirror = "objects.joints." + names[i];
		if (i % 2)
		{
			EXPECT_TRUE(isTrue(mirror + " == nil"));
			continue;
		}
		EXPECT_TRUE(isTrue(mirror + ".motorSpeed == " + std::to_string(i + 1) + " and " + mirror +
			".maxTorque == " + std::to_string(100 + i)));
	}
	// Each of the joints left turns with its own speed, which names it.
	std::vector<float> speeds;
	for (b2JointEdge* edge = body("b")->GetJointList(); edge; edge = edge->next)
		speeds.push_back(static_cast<b2RevoluteJoint*>(edge->joint)->GetMotorSpeed());
	std::sort(speeds.begin(), speeds.end());
	EXPECT_EQ((std::vector<float>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}), speeds);
}
