// Memory that runs out in a physics step, in Box2D's own allocations, ends the frame as
// the game's own failure, and the host goes on. Each allocation of a frame is failed in
// turn; the test takes the C++ allocator's place, so it is a program of its own.
#include "support/WorldFixture.h"

#include <lang/OutOfMemoryException.h>
#include <support/allocator/FailingAllocator.h>

#include <gtest/gtest.h>

#include <string>

namespace
{

class StepOutOfMemoryTest : public gametest::WorldTest
{
};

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
