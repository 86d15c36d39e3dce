// Memory that runs out in a physics step, in Box2D's own allocations, ends the frame as
// the game's own failure, and the host goes on. Each allocation of a frame is failed in
// turn; the test takes the C++ allocator's place, so it is a program of its own.
#include "support/WorldFixture.h"

#include <lang/OutOfMemoryException.h>
#include <support/allocator/FailingAllocator.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

class StepOutOfMemoryTest : public gametest::WorldTest
{
protected:
	/**
	 * A new host whose world is a wall of boxes on a ground, after its first frame has
	 * made every contact. Its 2,400 boxes are one island, and the island's pieces and
	 * the contact solver's outgrow the stack allocator's buffer: its steps take them
	 * from the heap.
	 */
	void makeWall()
	{
		makeWorld();
		run("createBox('ground', '', 0, 1, 200, 2, 0, 0.5, 0, true, false, 0)\n"
			"for row = 0, 39 do for column = 0, 59 do\n"
			"  createBox('w' .. row .. '_' .. column, '', column, -0.5 - row, 1, 1, 1, 0.5, 0, true, false, 0)\n"
			"end end\n"
			"setPhysicsEnabled(true)\n");
		host->update(1.f / 30.f);
	}

	/**
	 * Fails each allocation of the frame after the wall's first in turn, on a new wall
	 * each time, and hands each failure to check while the failing allocator still
	 * counts; returns how many allocations the frame made.
	 */
	template <class Check>
	long failEachAllocationOfAFrame(Check check)
	{
		long failAt = 0;
		for (;; ++failAt)
		{
			SCOPED_TRACE("allocation " + std::to_string(failAt));
			makeWall();
			testsupport::FailingAllocation failure(failAt);
			if (!failsFrame())
				return failAt;
			check(failAt, failure);
		}
	}

	/** Whether a frame ends in the game's out-of-memory failure. */
	bool failsFrame()
	{
		try
		{
			host->update(1.f / 30.f);
		}
		catch (const lang::OutOfMemoryException&)
		{
			return true;
		}
		return false;
	}
};

/** The world's contact list and its bodies' contact edges hold the same contacts, each once. */
void expectContactsWhole(b2World& world)
{
	std::set<const b2Contact*> listed;
	int repeated = 0;
	for (const b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext())
		repeated += listed.insert(contact).second ? 0 : 1;
	EXPECT_EQ(0, repeated);
	EXPECT_EQ(world.GetContactCount(), static_cast<int>(listed.size()));
	size_t edges = 0;
	int strays = 0;
	for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
	{
		for (const b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
		{
			++edges;
			const b2Contact* contact = edge->contact;
			const bool ofBody = contact->GetFixtureA()->GetBody() == body || contact->GetFixtureB()->GetBody() == body;
			if (!listed.count(contact) || !ofBody || (edge->next && edge->next->prev != edge))
				++strays;
		}
	}
	EXPECT_EQ(0, strays);
	EXPECT_EQ(2 * listed.size(), edges);
}

// Blocks on a ground, one pair of them tied, and a ball thrown at them; a heap of 370
// boxes at one spot beside them. The first frame's step makes every contact.
const char* const LEVEL =
	"createBox('ground', '', 0, 1, 200, 2, 0, 0.5, 0, true, false, 0)\n"
	"for i = 1, 40 do createBox('b' .. i, '', (i % 10) * 1.2, -0.6 - math.floor(i / 10) * 1.2, 1, 1, 1, 0.5, 0, true, false, 0) end\n"
	"createJoint({type = 3, name = 'tie', end1 = 'b1', end2 = 'b2'})\n"
	"createCircle('ball', '', -6, -1, 0.3, 2, 0.5, 0, true, 0)\n"
	"setVelocity('ball', 200, 0)\n"
	"for i = 1, 370 do createBox('h' .. i, '', 40, -2, 2, 2, 1, 0.5, 0, true, false, 0) end\n";

} // namespace

TEST_F(StepOutOfMemoryTest, EachAllocationOfAStepThatFailsEndsTheFrameAsTheGamesOwnFailure)
{
	long failAt = 0;
	for (;; ++failAt)
	{
		SCOPED_TRACE("allocation " + std::to_string(failAt));
		makeWorld();
		run(std::string("math = _G.math\n") + LEVEL);
		run("setPhysicsEnabled(true)");
		bool failed = false;
		{
			testsupport::FailingAllocation failure(failAt);
			try
			{
				host->update(1.f / 30.f);
			}
			catch (const lang::OutOfMemoryException&)
			{
				failed = true;
			}
		}
		if (!failed)
			break;
		// The host goes on from the failed step as the world left it.
		EXPECT_EQ("", frameFailure(1.f / 30.f));
	}
	EXPECT_GT(failAt, 0);
}

TEST_F(StepOutOfMemoryTest, EachAllocationOfAStepBeyondTheStackBufferThatFailsLeavesTheWorldWhole)
{
	const long made = failEachAllocationOfAFrame([this](long, testsupport::FailingAllocation&) {
		b2World& world = *body("ground")->GetWorld();
		const int contacts = world.GetContactCount();
		EXPECT_FALSE(world.IsLocked());
		expectContactsWhole(world);
		EXPECT_EQ(contacts, world.GetContactCount());
		// The host goes on from the failed step as the world left it.
		EXPECT_EQ("", frameFailure(1.f / 30.f));
		expectContactsWhole(world);
	});
	EXPECT_GT(made, 0);
}

// Memory that runs out in a step stays out: the program gets only what it gives back.
// The settings are saved all the same, the world given back for them.
TEST_F(StepOutOfMemoryTest, SettingsAreSavedWhereverAStepRanOutOfMemory)
{
	const long made = failEachAllocationOfAFrame([this](long failAt, testsupport::FailingAllocation& failure) {
		const std::string mark = "r" + std::to_string(failAt) + ".";
		run("settings.round = '" + mark + "'");
		failure.runOut();
		destroyHost();
		EXPECT_NE(std::string::npos, readDocument("settings.lua").find(mark));
	});
	EXPECT_GT(made, 0);
}

// Memory can run out outside the step too: in a native call from the scripts' "update",
// here one that makes a body. That frame ends as the same failure, and the settings
// are saved with the memory kept out.
TEST_F(StepOutOfMemoryTest, MemoryThatRunsOutInTheScriptsUpdateEndsTheFrameAndTheSettingsAreSaved)
{
	long failAt = 0;
	for (;; ++failAt)
	{
		SCOPED_TRACE("allocation " + std::to_string(failAt));
		makeWorld();
		run("createBox('ground', '', 0, 1, 200, 2, 0, 0.5, 0, true, false, 0)\n"
			"made = 0\n"
			"function update() made = made + 1; createBox('new' .. made, '', 0, -2, 1, 1, 1, 0.5, 0, true, false, 0) end\n"
			"setPhysicsEnabled(true)\n");
		host->update(1.f / 30.f);
		const std::string mark = "u" + std::to_string(failAt) + ".";
		run("settings.round = '" + mark + "'");
		testsupport::FailingAllocation failure(failAt);
		std::string failed;
		try
		{
			host->update(1.f / 30.f);
		}
		catch (const lang::OutOfMemoryException&)
		{
			failed = "out of memory";
		}
		catch (const lang::Exception& e)
		{
			failed = e.getMessage().format().c_str();
		}
		if (failed.empty())
			break;
		EXPECT_EQ("out of memory", failed);
		failure.runOut();
		destroyHost();
		EXPECT_NE(std::string::npos, readDocument("settings.lua").find(mark));
	}
	EXPECT_GT(failAt, 0);
}
