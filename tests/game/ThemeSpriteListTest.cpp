// The sprites of a theme layer: the placing order kept through removals, an id that
// several sprites bear finding the first placed, and the gaps of removed sprites
// closed without changing what is seen.
#include <ThemeSpriteList.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

ThemeSprite placed(const std::string& id, float x)
{
	return ThemeSprite{nullptr, x, 0.f, 1.f, 1.f, 0.f, id.c_str()};
}

/** The x of every sprite in placing order, walked over (which leaves the gaps). */
std::vector<float> walked(const ThemeSpriteList& list)
{
	std::vector<float> xs;
	for (const ThemeSprite& sprite : list)
		xs.push_back(sprite.x);
	return xs;
}

/** The same read by position (which closes the gaps). */
std::vector<float> read(const ThemeSpriteList& list)
{
	std::vector<float> xs;
	for (int i = 0; i < list.size(); ++i)
		xs.push_back(list[i].x);
	return xs;
}

} // namespace

TEST(ThemeSpriteList, RemovalsKeepThePlacingOrderAndAnIdFindsItsFirstPlaced)
{
	// Each step adds ('+'), moves ('>': the first of the id to x) or removes ('-': the
	// first of the id) and names the x of the sprites left, in placing order.
	struct Step { char op; const char* id; float x; std::vector<float> left; };
	const Step steps[] = {
		{'+', "a", 1, {1}},
		{'+', "b", 2, {1, 2}},
		{'+', "a", 3, {1, 2, 3}},
		{'+', "c", 4, {1, 2, 3, 4}},
		{'+', "a", 5, {1, 2, 3, 4, 5}},
		{'>', "a", 10, {10, 2, 3, 4, 5}},
		{'-', "a", 0, {2, 3, 4, 5}},
		{'>', "a", 30, {2, 30, 4, 5}},
		{'-', "b", 0, {30, 4, 5}},
		{'-', "nobody", 0, {30, 4, 5}},
		{'>', "b", 7, {30, 4, 5}},
		{'+', "b", 6, {30, 4, 5, 6}},
		{'-', "a", 0, {4, 5, 6}},
		{'-', "a", 0, {4, 6}},
		{'-', "a", 0, {4, 6}},
		{'+', "a", 8, {4, 6, 8}},
		{'-', "c", 0, {6, 8}},
		{'-', "b", 0, {8}},
		{'-', "a", 0, {}},
		{'+', "c", 9, {9}},
	};
	ThemeSpriteList list;
	for (const Step& s : steps)
	{
		SCOPED_TRACE(std::string(1, s.op) + s.id + " " + std::to_string(s.x));
		if (s.op == '+')
			list.add(placed(s.id, s.x));
		else if (s.op == '>' && list.first(s.id))
			list.first(s.id)->x = s.x;
		else if (s.op == '-')
		{
			const bool shorter = list.size() > static_cast<int>(s.left.size());
			EXPECT_EQ(shorter, list.removeFirst(s.id));
		}
		EXPECT_EQ(s.left, walked(list));
		EXPECT_EQ(s.left, read(list));
		EXPECT_EQ(static_cast<int>(s.left.size()), list.size());
	}
}

TEST(ThemeSpriteList, MostOfALongListGoesOneByOneInItsOrder)
{
	// Three in four sprites bear "x", the others "y"; every "x" goes, the first placed
	// first, past the point where the gaps outnumber the sprites and are closed.
	ThemeSpriteList list;
	std::vector<float> xs;
	std::vector<float> ys;
	for (int i = 0; i < 400; ++i)
	{
		const bool y = i % 4 == 0;
		list.add(placed(y ? "y" : "x", static_cast<float>(i)));
		(y ? ys : xs).push_back(static_cast<float>(i));
	}
	for (size_t k = 0; k < xs.size(); ++k)
	{
		ASSERT_NE(nullptr, list.first("x"));
		ASSERT_EQ(xs[k], list.first("x")->x) << k;
		ASSERT_TRUE(list.removeFirst("x"));
		ASSERT_EQ(static_cast<int>(400 - k - 1), list.size());
	}
	EXPECT_EQ(nullptr, list.first("x"));
	EXPECT_FALSE(list.removeFirst("x"));
	EXPECT_EQ(ys, walked(list));
	EXPECT_EQ(ys, read(list));
	EXPECT_EQ(0.f, list.first("y")->x);

	list.clear();
	EXPECT_EQ(0, list.size());
	EXPECT_EQ(nullptr, list.first("y"));
	EXPECT_TRUE(walked(list).empty());
}
