// The table writer's count of a text's constants: as the parser counts them, at
// a cost that numbers made against the standard library's hash cannot raise.
#include "LuaTextConstants.h"

#include <support/StdHashNumbers.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <unordered_set>
#include <vector>

using lua::LuaTextConstants;

TEST(LuaTextConstants, ConstantsCountAsTheParserKeepsThem)
{
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const double inf = std::numeric_limits<double>::infinity();
	// Only the addresses of these elements matter: their contents are all 0, so counting by
	// content would give 1 where the row expects 3.
	const int interned[3] = {};
	const struct
	{
		const char* what;
		std::vector<double> numbers;
		std::vector<const void*> strings;
		std::vector<int> specials;
		// What is left once duplicates merge. NaN among other numbers gives 4: 1.5, 2.5, -2.5 and
		// the single 0 that NaN and -0.0 share.
		size_t count;
	} cases[] = {
		{"0 and -0 are one constant", {0.0, -0.0, 0.0}, {}, {}, 1},
		// Written as 0/0: the constant 0 divided by itself.
		{"NaN is the constant 0", {nan, -nan, 0.0}, {}, {}, 1},
		{"NaN among other numbers", {1.5, nan, 2.5, nan, -0.0, 1.5, -2.5}, {}, {}, 4},
		{"the infinities are two", {inf, -inf, inf}, {}, {}, 2},
		{"neighbours stay apart", {1.0, std::nextafter(1.0, 2.0), 0x1p-1074, -0x1p-1074}, {}, {}, 4},
		{"strings by their interned pointer", {}, {&interned[0], &interned[1], &interned[0], &interned[2]}, {}, 3},
		// -1 nil, 0 false, 1 true.
		{"nil, true and false once each", {}, {}, {1, -1, 0, 1, -1}, 3},
		{"all kinds together", {0.0, -0.0, nan, 7.0}, {&interned[0], &interned[0]}, {0, 0}, 4},
	};
	// One object serves every row, so clear() has to forget numbers, strings and specials alike,
	// or an earlier row would raise the next count.
	LuaTextConstants constants;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		constants.clear();
		for (double number : c.numbers)
			constants.addNumber(number);
		for (const void* string : c.strings)
			constants.addString(string);
		for (int special : c.specials)
		{
			if (special < 0)
				constants.addNil();
			else
				constants.addBoolean(special != 0);
		}
		EXPECT_EQ(c.count, constants.count());
	}
}

TEST(LuaTextConstants, NumbersOfOneStandardBucketCostNoMoreThanRandomNumbers)
{
	const int count = 40000;
	const std::vector<double> made = testsupport::numbersOfOneStdBucket(count);
	const std::vector<double> random = testsupport::randomOrdinaryNumbers(count);
	ASSERT_EQ(static_cast<size_t>(count), made.size());

	// A standard set of that many numbers puts every made number into one bucket.
	const std::unordered_set<double> standard(random.begin(), random.end());
	// bucket() only computes where a key would go, so the made numbers are placed without being
	// inserted.
	std::set<size_t> madeBuckets;
	std::set<size_t> randomBuckets;
	for (double number : made)
		madeBuckets.insert(standard.bucket(number));
	for (double number : random)
		randomBuckets.insert(standard.bucket(number));
	EXPECT_EQ(1u, madeBuckets.size());
	// At a load factor of at most 1, random keys should fill about 63% of count or more, some
	// 25,000 buckets, so 20,000 leaves room for chance.
	EXPECT_GT(randomBuckets.size(), static_cast<size_t>(count / 2));

	LuaTextConstants constants;
	// Each result is read as the cost of one run, so comparisons() has to start over at clear().
	// The count check shows that no number merged with another, so both runs keep equally many.
	const auto cost = [&](const std::vector<double>& numbers) {
		constants.clear();
		for (double number : numbers)
			constants.addNumber(number);
		EXPECT_EQ(static_cast<size_t>(count), constants.count());
		return constants.comparisons();
	};
	const long long madeCost = cost(made);
	const long long randomCost = cost(random);
	// A counter that never moved would pass the bound below as 0 <= 0.
	EXPECT_GT(randomCost, 0);
	EXPECT_LE(madeCost, 2 * randomCost) << "random numbers: " << randomCost << " comparisons";
}
