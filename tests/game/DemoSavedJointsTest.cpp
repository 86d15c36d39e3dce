// The joints of "your saved level": a level saved with Escape while its joints move
// comes back from row 3 with each joint as its author gave it, as the world measures it:
// a lift's travel, a hinge's range, a free slide's freedom.
#include "support/AuthorsReference.h"
#include "support/SavedLevelFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

class DemoSavedJoints : public gametest::SavedLevelFixture
{
protected:
	/** The first joint of type J (its kind, type) that holds the object of that name. */
	template <class J>
	J* jointOf(const char* name, b2JointType type)
	{
		b2Body* body = host()->getBody(name);
		for (b2JointEdge* edge = body ? body->GetJointList() : nullptr; edge; edge = edge->next)
		{
			if (edge->joint->GetType() == type)
				return static_cast<J*>(edge->joint);
		}
		return nullptr;
	}

	/** The revolute joint that turns the object of that name. */
	b2RevoluteJoint* hingeOf(const char* name) { return jointOf<b2RevoluteJoint>(name, e_revoluteJoint); }

	/** How far the hinge's second body is turned against its first. */
	static float swung(b2RevoluteJoint& hinge)
	{
		return gametest::turn(hinge.GetBodyB()->GetAngle(), hinge.GetBodyA()->GetAngle());
	}

	/**
	 * Fails unless the hinge of the object keeps it between lower and upper, as angles
	 * against the joint's first body: its limits counted from the angle the joint was
	 * made at, which is the angle between the bodies less the joint's own.
	 */
	void expectRange(const char* name, float lower, float upper)
	{
		b2RevoluteJoint* hinge = hingeOf(name);
		ASSERT_NE(nullptr, hinge) << name;
		const float made = swung(*hinge) - hinge->GetJointAngle();
		EXPECT_NEAR(0.f, gametest::turn(made + hinge->GetLowerLimit(), lower), 1e-5f) << "the lower limit";
		EXPECT_NEAR(0.f, gametest::turn(made + hinge->GetUpperLimit(), upper), 1e-5f) << "the upper limit";
	}
};

} // namespace

// A level saved while it moves: its lift has slid up from where it was made, a hinge's
// motor presses a heavy gate against its limit, and a weld swings on a pin. Saved again
// from row 3 before the world steps, it is the same level, every joint's anchors with it.
TEST_F(DemoSavedJoints, ALevelSavedWhileItMovesComesBackAsEscapeSavedIt)
{
	const std::string level = R"(
world = {
	shaft = { definition = "stone_post", x = 12, y = -1.5 },
	lift = { definition = "light_plank", x = 12, y = -3.25 },
	post = { definition = "stone_post", x = 18, y = -1.5 },
	gate = { definition = "stone_plank", x = 20, y = -3.25 },
	beam = { definition = "stone_beam", x = 26, y = -9 },
	arm = { definition = "wood_box", x = 27.5, y = -8.75 },
	load = { definition = "stone_box", x = 27.5, y = -6.75 },
}
joints = {
	lift = { type = 4, end1 = "shaft", end2 = "lift", y1 = -1.75, worldAxisY = 1, lowerLimit = -4, upperLimit = 0,
		motorSpeed = -0.5, maxTorque = 500 },
	hinge = { type = 3, end1 = "post", end2 = "gate", y1 = -1.5, motor = true, motorSpeed = -1, maxTorque = 5000,
		limit = true, lowerLimit = -0.5, upperLimit = 0 },
	pin = { type = 3, end1 = "beam", end2 = "arm", y1 = 0.25 },
	weld = { type = 2, end1 = "arm", end2 = "load", y1 = 1, y2 = -1 },
}
)";
	roundTrip([&] {
		startOfTheDayStill(level);
		frames(45);
	});
}

// A lift on the ground laid at its lowest, its motor driving it down against its limit
// there: the world holds it a float short of the limit, and Escape's save writes its
// range moved by that hair, as it stands. Played again from row 3, the lift made from
// the saved level turns there, goes up to its other limit and comes down again, over
// and over.
TEST_F(DemoSavedJoints, ALiftSavedAtItsLimitGoesBothWaysFromRowThree)
{
	const std::string level = R"(
world = {
	lift = { definition = "light_plank", x = 17, y = -3.7 },
}
joints = {
	lift = { type = 4, end1 = "ground", end2 = "lift", worldAxisY = 1, motorSpeed = 0.5, maxTorque = 500,
		lowerLimit = -4, upperLimit = 0 },
}
)";
	startOfTheDayStill(level);
	escape();
	ASSERT_TRUE(isTrue("settings.savedLevel.joints.lift.upperLimit > 0 "
		"and settings.savedLevel.joints.lift.upperLimit < 1e-5"))
		<< "the lift stood a hair short of its limit at the save, or the test shows nothing";
	chooseStill(3);
	EXPECT_TRUE(isTrue("settings.level == 3"));

	const auto lift = [&] { return jointOf<b2PrismaticJoint>("lift", e_prismaticJoint); };
	ASSERT_NE(nullptr, lift());
	const float lower = lift()->GetLowerLimit();
	const float range = lift()->GetUpperLimit() - lower;
	// The frames a travel of 4 at 0.5 a second takes, and a third of a second to start and stop.
	const int travel = 250;
	int atTop = 0;
	int atBottom = 0;
	int since = 0;
	for (int frame = 0; frame < 5 * travel && since <= travel && (atTop < 2 || atBottom < 2); ++frame)
	{
		const float before = lift()->GetMotorSpeed();
		frames(1);
		ASSERT_NE(nullptr, lift());
		++since;
		if (lift()->GetMotorSpeed() == before)
			continue;
		const float at = lift()->GetJointTranslation() - lower;
		// Driven down, along the axis, it turns at its lowest, the upper limit.
		if (before > 0.f)
		{
			EXPECT_NEAR(range, at, 0.01f) << "frame " << frame;
			++atBottom;
		}
		else
		{
			EXPECT_NEAR(0.f, at, 0.01f) << "frame " << frame;
			++atTop;
		}
		since = 0;
	}
	EXPECT_LE(since, travel) << "the lift stood still at " << lift()->GetJointTranslation() - lower << " of " << range;
	EXPECT_GE(atTop, 2);
	EXPECT_GE(atBottom, 2);
}

// A lift that goes up first, saved with Escape on its way back down, once it has turned
// at its top: the world drives it down then, but the save writes the motorSpeed its
// author wrote, and played again from row 3 it goes up first.
TEST_F(DemoSavedJoints, ALiftSavedOnItsWayBackComesBackGoingItsAuthorsWay)
{
	const std::string level = R"(
world = {
	shaft = { definition = "stone_post", x = 12, y = -1.5 },
	lift = { definition = "light_plank", x = 12, y = -3.25 },
}
joints = {
	lift = { type = 4, end1 = "shaft", end2 = "lift", y1 = -1.75, worldAxisY = 1, lowerLimit = -1, upperLimit = 0,
		motorSpeed = -1, maxTorque = 500 },
}
)";
	startOfTheDayStill(level);
	const auto lift = [&] { return jointOf<b2PrismaticJoint>("lift", e_prismaticJoint); };
	ASSERT_NE(nullptr, lift());
	// Up to its top, turned there, and on its way down, halfway.
	int frame = 0;
	while (frame < 90 && !(lift()->GetMotorSpeed() > 0.f && lift()->GetJointTranslation() > -0.5f))
	{
		frames(1);
		++frame;
	}
	ASSERT_LT(frame, 90) << "the lift did not turn at its top";
	escape();
	EXPECT_EQ(-1.f, numberOf("textLevel.joints.lift.motorSpeed")) << "the saved motorSpeed";
	chooseStill(3);
	EXPECT_TRUE(isTrue("settings.level == 3"));
	ASSERT_NE(nullptr, lift());
	const float saved = host()->getBody("lift")->GetPosition().y;
	frames(10);
	ASSERT_NE(nullptr, lift());
	EXPECT_EQ(-1.f, lift()->GetMotorSpeed());
	// Up is the way of -y.
	EXPECT_LT(host()->getBody("lift")->GetPosition().y, saved - 0.1f) << "the lift did not go up first";
}

// The gate of levels.md's example level, saved with Escape on its way up, at its lower
// limit, on its way down and at its upper limit, each time from the level the save
// before it made, played from row 3: each comes back with the range its author wrote,
// in the world, and swings over all of it.
TEST_F(DemoSavedJoints, AHingeSavedMidSwingKeepsItsRange)
{
	const std::string level = gametest::exampleLevel(gametest::authorsReference());
	const std::vector<std::string> limits = gametest::said(level, "hinge = \\{[^}]*lowerLimit = " + gametest::FIGURE
		+ ", upperLimit = " + gametest::FIGURE);
	ASSERT_EQ(2u, limits.size()) << "the example's hinge";
	const float lower = gametest::number(limits[0]);
	const float upper = gametest::number(limits[1]);
	ASSERT_LT(lower + 0.2f, upper);
	startOfTheDayStill(level);
	expectRange("gate", lower, upper);

	struct Save { const char* when; std::function<bool(float)> reached; };
	// The motor first lifts the gate, towards the lower limit, from every start: the
	// mirror keeps the speed the author gave it.
	const Save saves[] = {
		{"on its way up", [&](float angle) { return angle <= lower + 0.55f * (upper - lower); }},
		{"at its lower limit", [&](float angle) { return angle <= lower + 0.005f; }},
		{"on its way down", [&](float angle) { return angle >= lower + 0.15f * (upper - lower); }},
		{"at its upper limit", [&](float angle) { return angle >= upper - 0.005f; }},
	};
	for (const Save& save : saves)
	{
		SCOPED_TRACE(save.when);
		ASSERT_NE(nullptr, hingeOf("gate"));
		int frame = 0;
		while (frame < 300 && !save.reached(swung(*hingeOf("gate"))))
		{
			frames(1);
			++frame;
		}
		ASSERT_LT(frame, 300) << "the gate did not get there";
		const std::string mirror = dumpOf("objects.joints.hinge");
		escape();
		expectSame(mirror, dumpOf("objects.joints.hinge"), false, "the hinge's mirror after the save");
		chooseStill(3);
		EXPECT_TRUE(isTrue("settings.level == 3"));
		expectRange("gate", lower, upper);
	}

	// The last one played on: the gate goes up to its lower limit and down to its upper.
	ASSERT_NE(nullptr, hingeOf("gate"));
	float highest = upper;
	float lowest = lower;
	for (int frame = 0; frame < 150; ++frame)
	{
		frames(1);
		highest = std::min(highest, swung(*hingeOf("gate")));
		lowest = std::max(lowest, swung(*hingeOf("gate")));
	}
	EXPECT_NEAR(lower, highest, 0.02f);
	EXPECT_NEAR(upper, lowest, 0.02f);
}

// The keel of level 2, the slide that keeps the light box upright on the wheel, has no
// motor and no limit: played from the saved level, it slides as freely as in level 2.
TEST_F(DemoSavedJoints, LevelTwosKeelSlidesFreeFromTheSavedLevel)
{
	struct Case { const char* name; std::function<void()> play; };
	const Case cases[] = {
		{"level 2", [&] { startStill(2); }},
		{"saved, from row 3", [&] { startStill(2); pressStill(framework::App::KEY_ESCAPE); chooseStill(3); }},
		{"saved, from row 3 at the next start", [&] { app.reset(); start(); still(); still(); chooseStill(3); }},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		c.play();
		const b2Body* passenger = host()->getBody("passenger");
		ASSERT_NE(nullptr, passenger);
		ASSERT_NE(nullptr, passenger->GetJointList());
		const b2Joint* joint = passenger->GetJointList()->joint;
		ASSERT_EQ(e_prismaticJoint, joint->GetType());
		const auto* keel = static_cast<const b2PrismaticJoint*>(joint);
		EXPECT_FALSE(keel->IsMotorEnabled());
		EXPECT_FALSE(keel->IsLimitEnabled());
		EXPECT_TRUE(isTrue("objects.joints.keel.motor == false and objects.joints.keel.limit == false "
			"and objects.joints.keel.backAndForth == false"));
	}
}

// A slide whose end1 turns: a box on a slide along a plank that swings down on a pin.
// Saved with Escape while the plank hangs turned, and again from row 3 once it has
// swung on, the slide comes back along the plank as it lies, with the box's travel
// along it: the joint made again holds the axis and the limits the world held at the
// save. So it does whether the level names it by its key, by a number or by its place
// in a list. Escape pressed again at once writes the same level: the save gives the
// slide's mirror back as it found it.
TEST_F(DemoSavedJoints, ASlideOnATurnedObjectKeepsItsAxisAndItsTravel)
{
	struct Naming { const char* how; const char* entry; };
	const Naming namings[] = {
		{"named by its key", "slide = { "},
		{"named by a number", "slide = { name = 5, "},
		{"at its place in a list", "{ "},
	};
	// The slide of the box, as the world holds it.
	const auto slide = [&] { return jointOf<b2PrismaticJoint>("bob", e_prismaticJoint); };
	for (const Naming& naming : namings)
	{
		SCOPED_TRACE(naming.how);
		const std::string level = R"(
world = {
	beam = { definition = "stone_beam", x = 26, y = -9 },
	arm = { definition = "wood_plank", x = 28, y = -8.5 },
	bob = { definition = "wood_box", x = 29, y = -8.5 },
}
joints = {
	pin = { type = 3, end1 = "beam", end2 = "arm", y1 = 0.25 },
	)" + std::string(naming.entry) + R"(type = 4, end1 = "arm", end2 = "bob", x1 = 1, worldAxisX = 1, worldAxisY = 0,
		motor = false, lowerLimit = -1.5, upperLimit = 0.5 },
}
)";
		app.reset();
		startOfTheDayStill(level);
		for (int save = 1; save <= 2; ++save)
		{
			SCOPED_TRACE("save " + std::to_string(save));
			frames(12);
			b2PrismaticJoint* before = slide();
			ASSERT_NE(nullptr, before);
			const b2Vec2 axis = before->GetBodyA()->GetWorldVector(before->GetLocalAxisA());
			const float slid = before->GetJointTranslation();
			const float lower = before->GetLowerLimit() - slid;
			const float upper = before->GetUpperLimit() - slid;
			// The plank hangs turned from where it was laid, or the test shows nothing.
			ASSERT_GT(std::fabs(std::atan2(axis.y, axis.x)), 0.2f);
			const std::string saved = escape();
			expectSame(saved, escape(), false, "Escape pressed again at once");
			chooseStill(3);
			EXPECT_TRUE(isTrue("settings.level == 3"));
			b2PrismaticJoint* after = slide();
			ASSERT_NE(nullptr, after);
			const b2Vec2 axisAfter = after->GetBodyA()->GetWorldVector(after->GetLocalAxisA());
			EXPECT_NEAR(axis.x, axisAfter.x, 1e-4f);
			EXPECT_NEAR(axis.y, axisAfter.y, 1e-4f);
			EXPECT_NEAR(0.f, after->GetJointTranslation(), 1e-4f);
			EXPECT_NEAR(lower, after->GetLowerLimit(), 1e-4f);
			EXPECT_NEAR(upper, after->GetUpperLimit(), 1e-4f);
		}
	}
}

// Two wheels that a motor has turned more than a whole turn, one limited to a range of
// 40 radians and one whose limit is off, saved with Escape: each comes back with its
// limits moved by all the wheel has turned, its whole turns with it, in the file and in
// the world. The limited one keeps the ends of its range where they were, and an author
// who turns the other's limit on gets the range the level holds.
TEST_F(DemoSavedJoints, AWheelSavedAfterTurnsKeepsItsLimitsWhetherOrNotTheyAreOn)
{
	const std::string level = R"(
world = {
	axle = { definition = "stone_post", x = 14, y = -1.5 },
	wheel = { definition = "wheel", x = 14, y = -3 },
	stand = { definition = "stone_post", x = 19, y = -1.5 },
	spinner = { definition = "wheel", x = 19, y = -3 },
	box = { definition = "wood_box", x = 24, y = -1.15 },
}
joints = {
	limited = { type = 3, end1 = "axle", end2 = "wheel", y1 = -1.5, motor = true, motorSpeed = 5, maxTorque = 3000,
		limit = true, lowerLimit = -20, upperLimit = 20 },
	free = { type = 3, end1 = "stand", end2 = "spinner", y1 = -1.5, motor = true, motorSpeed = 5, maxTorque = 3000,
		limit = false, lowerLimit = -20, upperLimit = 20 },
}
)";
	struct Wheel { std::string joint; const char* object; bool limit; float turned; };
	Wheel wheels[] = {{"limited", "wheel", true, 0.f}, {"free", "spinner", false, 0.f}};
	startOfTheDayStill(level);
	// Past a whole turn and more than half of another: an angle wrapped into one turn,
	// whichever way, is out by a turn.
	const float past = 2.f * b2_pi + 2.f;
	for (int frame = 0; frame < 150 && hingeOf("wheel") && hingeOf("wheel")->GetJointAngle() < past; ++frame)
		frames(1);
	for (Wheel& wheel : wheels)
	{
		ASSERT_NE(nullptr, hingeOf(wheel.object)) << wheel.joint;
		wheel.turned = hingeOf(wheel.object)->GetJointAngle();
		ASSERT_GT(wheel.turned, past) << wheel.joint << " did not turn so far";
	}
	escape();
	for (const Wheel& wheel : wheels)
	{
		SCOPED_TRACE(wheel.joint);
		EXPECT_NEAR(-20.f - wheel.turned, numberOf("textLevel.joints." + wheel.joint + ".lowerLimit"), 1e-4f)
			<< "the file's lower limit";
		EXPECT_NEAR(20.f - wheel.turned, numberOf("textLevel.joints." + wheel.joint + ".upperLimit"), 1e-4f)
			<< "the file's upper limit";
	}
	chooseStill(3);
	EXPECT_TRUE(isTrue("settings.level == 3"));
	for (const Wheel& wheel : wheels)
	{
		SCOPED_TRACE(wheel.joint);
		b2RevoluteJoint* hinge = hingeOf(wheel.object);
		ASSERT_NE(nullptr, hinge);
		EXPECT_EQ(wheel.limit, hinge->IsLimitEnabled());
		EXPECT_NEAR(0.f, hinge->GetJointAngle(), 1e-4f);
		EXPECT_NEAR(-20.f - wheel.turned, hinge->GetLowerLimit(), 1e-4f) << "the world's lower limit";
		EXPECT_NEAR(20.f - wheel.turned, hinge->GetUpperLimit(), 1e-4f) << "the world's upper limit";
	}
}
