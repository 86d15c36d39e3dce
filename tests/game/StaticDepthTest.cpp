// Static objects a level stacks at one spot: the physics world pairs statics as Box2D
// alone does, and the game bounds how deep they may stand where they are made, moved,
// turned or made static (docs/physics.md).
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{

class StaticDepthTest : public gametest::WorldTest
{
protected:
	/** Runs the world for the frames, failing on the first frame that raises. */
	void play(int frames)
	{
		run("setPhysicsEnabled(true)");
		for (int frame = 0; frame < frames; ++frame)
			ASSERT_EQ("", frameFailure(1.f / 30.f)) << "frame " << frame;
	}

	/** The names of the dynamic objects whose centre is below y, in the world's frame (down is +y). */
	std::vector<std::string> below(const std::vector<std::string>& names, float y)
	{
		std::vector<std::string> found;
		for (const std::string& name : names)
		{
			const b2Body* b = body(name.c_str());
			if (!b || b->GetPosition().y > y)
				found.push_back(name);
		}
		return found;
	}
};

/** A createBox call of the demo's blocks (blocks.lua), by definition. */
std::string block(const std::string& name, const std::string& definition, float x, float y)
{
	struct Definition
	{
		const char* name;
		const char* size;
		const char* material;
	};
	static const Definition definitions[] = {
		{"ground", "80, 2", "0, 0.8, 0"},
		{"stone_beam", "4, 0.5", "0, 0.9, 0"},
		{"stone_post", "0.5, 3", "0, 0.9, 0"},
		{"wood_box", "2, 2", "1, 0.7, 0.1"},
		{"light_box", "2, 2", "0.5, 0.3, 0.2"},
	};
	for (const Definition& d : definitions)
	{
		if (definition == d.name)
			return "createBox('" + name + "', '', " + std::to_string(x) + ", " + std::to_string(y) + ", " + d.size +
				", " + d.material + ", true, false, 1)\n";
	}
	ADD_FAILURE() << "no block " << definition;
	return "";
}

} // namespace

TEST_F(StaticDepthTest, TwoStacksOfBeamsLeaveTheGroundUnderEveryBody)
{
	// Twelve stone beams at one spot and twelve more 20 units away, beside boxes and a
	// tower of five on the ground, made in several orders; a ball falls onto the tower.
	// Every box and the ball stay on the ground.
	std::vector<std::string> calls;
	for (const float x : {10.f, 30.f})
	{
		for (int i = 0; i < 12; ++i)
			calls.push_back(block("beam" + std::to_string(calls.size()), "stone_beam", x, -4.25f));
	}
	std::vector<std::string> bodies;
	for (int i = 0; i < 4; ++i)
	{
		bodies.push_back("box" + std::to_string(i));
		calls.push_back(block(bodies.back(), "wood_box", 2.f + 8.f * static_cast<float>(i), -1.f));
	}
	for (int i = 0; i < 5; ++i)
	{
		bodies.push_back("tower" + std::to_string(i));
		calls.push_back(block(bodies.back(), "wood_box", 20.f, -1.f - 2.1f * static_cast<float>(i)));
	}
	calls.push_back(block("ground", "ground", 15.f, 1.f));
	bodies.push_back("ball");
	for (uint32_t order = 0; order < 4; ++order)
	{
		SCOPED_TRACE("order " + std::to_string(order));
		makeWorld();
		// Order 0 as the demo makes a level without a ground (the ground last), then the
		// ground first, then shuffled.
		std::vector<std::string> made = calls;
		if (order == 1)
			std::rotate(made.rbegin(), made.rbegin() + 1, made.rend());
		else if (order > 1)
			std::shuffle(made.begin(), made.end(), std::mt19937(order));
		std::string level;
		for (const std::string& call : made)
			level += call;
		run(level + "createCircle('ball', '', 20.3, -25, 0.75, 3, 0.5, 0.3, true, 2)");
		play(90);
		EXPECT_EQ(std::vector<std::string>(), below(bodies, 0.f));
	}
}
