#include <lang/HashTable.h>
#include <lang/Ptr.h>
#include <lang/String.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using lang::String;

namespace
{

typedef lang::Hashtable<String, int> StringTable;
typedef lang::Hashtable<unsigned int, int> IntTable;

std::vector<std::pair<std::string, int>> contents(const StringTable& t)
{
	std::vector<std::pair<std::string, int>> out;
	for (auto it = t.begin(); it != t.end(); ++it)
		out.emplace_back(it.key().c_str(), it.value());
	return out;
}

TEST(HashtableTest, LargerIntStepsThroughPrimes)
{
	const std::pair<int, int> cases[] = {
		{0, 37}, {36, 37}, {37, 67}, {67, 131}, {521, 1031},
		{65542, 65543}, {65543, 129403}, {129403, 2 * 129403 + 1}, {200000, 329403},
	};
	for (const auto& c : cases)
		EXPECT_EQ(lang::Hashtable_getLargerInt(c.first), c.second) << c.first;
}

TEST(HashtableTest, BucketArraysGivenBackServeTheNextGrowthOfTheirSize)
{
	// A table growing frees a bucket array at each step; the next table growing through
	// the same sizes takes those blocks back instead of fresh pages from the system.
	void* given = lang::Hashtable_allocateBuckets(8209 * 48);
	ASSERT_NE(nullptr, given);
	lang::Hashtable_releaseBuckets(given, 8209 * 48);
	void* other = lang::Hashtable_allocateBuckets(4099 * 48);
	EXPECT_NE(given, other);
	EXPECT_EQ(given, lang::Hashtable_allocateBuckets(8209 * 48));
	lang::Hashtable_releaseBuckets(other, 4099 * 48);
	lang::Hashtable_releaseBuckets(given, 8209 * 48);

	// Tables built on reused blocks start empty and hold what they are given.
	for (int round = 0; round < 3; ++round)
	{
		StringTable t;
		for (int i = 0; i < 5000; ++i)
			t[String(std::to_string(i).c_str())] = i + round;
		ASSERT_EQ(5000, t.size());
		for (int i = 0; i < 5000; i += 499)
			EXPECT_EQ(i + round, t.get(String(std::to_string(i).c_str())));
		EXPECT_FALSE(t.containsKey(String("5000")));
	}
}

TEST(HashtableTest, GrowsBeforeReachingThreeQuartersFull)
{
	struct Step
	{
		int entries; // entries stored when the next insertion grows the table
		int buckets;
		int threshold;
	};
	const Step steps[] = {{0, 37, 27}, {26, 67, 50}, {49, 131, 98}, {97, 257, 192}, {191, 521, 390}};
	IntTable t;
	EXPECT_EQ(t.tableSize(), 0);
	unsigned int key = 0;
	for (const Step& s : steps)
	{
		while (t.size() < s.entries)
			t[key++] = 1;
		EXPECT_NE(t.tableSize(), s.buckets);
		t[key++] = 1;
		EXPECT_EQ(t.tableSize(), s.buckets) << "after " << s.entries << " entries";
		EXPECT_EQ(t.threshold(), s.threshold);
	}
	for (unsigned int k = 0; k < key; ++k)
		EXPECT_EQ(t.get(k), 1) << k;
}

TEST(HashtableTest, CollidingKeysAreBothFound)
{
	ASSERT_EQ(String("Aa").hashCode(), String("BB").hashCode());
	StringTable t;
	t["Aa"] = 1;
	t["BB"] = 2;
	EXPECT_EQ(t.size(), 2);
	EXPECT_EQ(t.get("Aa"), 1);
	EXPECT_EQ(t.get("BB"), 2);
	// The bucket's own pair first, then its chain.
	EXPECT_EQ(contents(t), (std::vector<std::pair<std::string, int>>{{"Aa", 1}, {"BB", 2}}));
	t.remove("BB");
	EXPECT_FALSE(t.containsKey("BB"));
	EXPECT_EQ(t.get("Aa"), 1);
}

TEST(HashtableTest, RemovedHeadPairIsReused)
{
	StringTable t;
	t["Aa"] = 1;
	t["BB"] = 2;
	int* head = &t["Aa"];
	t.remove("Aa");
	EXPECT_EQ(t.size(), 1);
	t["C#"] = 3; // same hash as "Aa" and "BB"
	EXPECT_EQ(&t["C#"], head);
	EXPECT_EQ(contents(t), (std::vector<std::pair<std::string, int>>{{"C#", 3}, {"BB", 2}}));
}

TEST(HashtableTest, ClearedPairsAreReusedLastFreeFirst)
{
	StringTable t;
	t["Aa"] = 1;
	t["BB"] = 2;
	int* chained = &t["BB"];
	const int buckets = t.tableSize();
	t.clear();
	EXPECT_EQ(t.size(), 0);
	EXPECT_EQ(t.tableSize(), buckets);
	EXPECT_TRUE(contents(t).empty());
	t["C#"] = 3;
	EXPECT_EQ(&t["C#"], chained);
	EXPECT_EQ(contents(t), (std::vector<std::pair<std::string, int>>{{"C#", 3}}));
}

TEST(HashtableTest, IteratesBucketByBucketNewestChainedFirst)
{
	IntTable t;
	const unsigned int keys[] = {1, 2, 38, 75, 36}; // 38 and 75 share bucket 1 of 37
	for (unsigned int k : keys)
		t[k] = static_cast<int>(k) * 10;
	std::vector<unsigned int> order;
	for (auto& pair : t)
		order.push_back(pair.key);
	EXPECT_EQ(order, (std::vector<unsigned int>{1, 75, 38, 2, 36}));
}

TEST(HashtableTest, GrowthReinsertsInBucketAndChainOrder)
{
	// 0, 2479 and 4958 share bucket 0 of both 37 and 67 buckets; 38 is chained
	// after 1 in 37 buckets but alone in 67; 72 heads bucket 35 of 37 and joins
	// 5 in bucket 5 of 67.
	IntTable t;
	std::vector<unsigned int> keys = {0, 2479, 4958, 38, 72};
	for (unsigned int k = 1; k <= 21; ++k)
		keys.push_back(k);
	for (unsigned int k : keys)
		t[k] = static_cast<int>(k);
	ASSERT_EQ(t.tableSize(), 37);
	t[22] = 22;
	ASSERT_EQ(t.tableSize(), 67);

	std::vector<unsigned int> expected = {0, 2479, 4958, 1, 2, 3, 4, 5, 72};
	for (unsigned int k = 6; k <= 22; ++k)
		expected.push_back(k);
	expected.push_back(38);
	std::vector<unsigned int> order;
	for (auto it = t.begin(); it != t.end(); ++it)
	{
		order.push_back(it.key());
		EXPECT_EQ(it.value(), static_cast<int>(it.key()));
	}
	EXPECT_EQ(order, expected);
}

TEST(HashtableTest, LookupOfAbsentKeyChangesNothing)
{
	StringTable t;
	t.setDefaultValue(-1);
	EXPECT_EQ(t.get("missing"), -1); // no buckets yet
	EXPECT_EQ(t.tableSize(), 0);
	t["Aa"] = 5;
	const auto before = contents(t);
	EXPECT_EQ(t.get("BB"), -1);
	EXPECT_EQ(t.get("other"), -1);
	EXPECT_EQ(t.find("BB"), nullptr);
	EXPECT_EQ(t.size(), 1);
	EXPECT_EQ(contents(t), before);
	t.remove("missing");
	EXPECT_EQ(t.size(), 1);
	EXPECT_EQ(t["new"], -1); // inserted with the default value
	EXPECT_EQ(t.size(), 2);
}

TEST(HashtableTest, RemoveOnEmptyTableDoesNothing)
{
	StringTable t;
	t.remove("x");
	t.clear();
	EXPECT_EQ(t.size(), 0);
	EXPECT_EQ(t.tableSize(), 0);
	EXPECT_TRUE(t.begin() == t.end());
}

class Resource : public lang::Object
{
};

TEST(HashtableTest, RemovalReleasesValues)
{
	lang::Ptr<Resource> r = new Resource;
	lang::Hashtable<String, lang::Ptr<Resource>> t;
	t["sprite"] = r;
	t["other"] = r;
	EXPECT_EQ(r->referenceCount(), 3);
	t.remove("sprite");
	EXPECT_EQ(r->referenceCount(), 2);
	t.clear();
	EXPECT_EQ(r->referenceCount(), 1);
	EXPECT_TRUE(t.get("other") == nullptr);
	{
		lang::Ptr<lang::Hashtable<String, lang::Ptr<Resource>>> owned = new lang::Hashtable<String, lang::Ptr<Resource>>;
		(*owned)["x"] = r;
		EXPECT_EQ(r->referenceCount(), 2);
	}
	EXPECT_EQ(r->referenceCount(), 1);
}

TEST(HashtableTest, CopiesEntriesAndSettings)
{
	StringTable a;
	a.setDefaultValue(-7);
	for (int i = 0; i < 40; ++i)
		a[String("key") + String(std::to_string(i).c_str())] = i;
	StringTable b;
	b["stale"] = 1;
	b = a;
	EXPECT_EQ(b.size(), 40);
	EXPECT_EQ(b.tableSize(), a.tableSize());
	EXPECT_EQ(b.threshold(), a.threshold());
	EXPECT_EQ(b.get("stale"), -7);
	for (int i = 0; i < 40; ++i)
		EXPECT_EQ(b.get(String("key") + String(std::to_string(i).c_str())), i);
	b = b;
	EXPECT_EQ(b.size(), 40);
	StringTable c(b);
	c["key0"] = 100;
	EXPECT_EQ(b.get("key0"), 0);
	EXPECT_EQ(c.size(), 40);
}

} // namespace
