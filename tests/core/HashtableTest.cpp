#include <lang/HashTable.h>
#include <lang/Ptr.h>
#include <lang/String.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// "Aa" and "BB" hash alike, so every string of as many such blocks does: 2^blocks names of one hash.
std::vector<String> namesOfOneHash(int blocks)
{
	std::vector<String> names;
	for (int i = 0; i < 1 << blocks; ++i)
	{
		String name;
		for (int bit = blocks - 1; bit >= 0; --bit)
			name += (i >> bit) & 1 ? "BB" : "Aa";
		names.push_back(name);
	}
	return names;
}

// A key whose comparisons are counted.
struct CountedKey
{
	int id = 0;
	static long comparisons;
};

long CountedKey::comparisons = 0;

bool operator==(const CountedKey& a, const CountedKey& b)
{
	++CountedKey::comparisons;
	return a.id == b.id;
}

bool operator<(const CountedKey& a, const CountedKey& b)
{
	++CountedKey::comparisons;
	return a.id < b.id;
}

// Keys 0 and up share one hash. Key -1 shares their bucket only in a table of 4,099
// buckets, keys -2 and -4 only in one of 8,209 (key -4 from a bucket before theirs in
// 4,099); keys from -3 down hash to their own negation.
struct ChainsAt8209
{
	int operator()(const CountedKey& k) const
	{
		const int ONE = 2112;
		if (k.id >= 0)
			return ONE;
		if (k.id == -1)
			return ONE + 4099;
		if (k.id == -2)
			return ONE + 8209;
		if (k.id == -4)
			return ONE + 187 * 8209;
		return -k.id;
	}
};

typedef lang::Hashtable<CountedKey, int, ChainsAt8209> CountedTable;

// A walk along a chain compares half its keys on average. Ordered, the chain answers a
// search in at most a red-black tree's height (2 log2(n + 1)) of comparisons plus one.
long searchBound(int keys)
{
	return 2 * static_cast<long>(std::ceil(std::log2(keys + 1.0))) + 1;
}

// The most comparisons that operation made for any id from first to last.
template <class Operation>
long mostComparisons(int first, int last, const Operation& operation)
{
	long worst = 0;
	for (int id = first; id <= last; ++id)
	{
		CountedKey::comparisons = 0;
		operation(CountedKey{id});
		worst = std::max(worst, CountedKey::comparisons);
	}
	return worst;
}

TEST(HashtableTest, KeysOfOneHashCostFewComparisonsEach)
{
	// An insertion searches, then links with at most two comparisons next to where the
	// search ended; a growth moves the chain's order with one search more.
	const int KEYS = 4096;
	const long BOUND = searchBound(KEYS + 2);
	CountedTable t;
	CountedKey::comparisons = 0;
	for (int i = 0; i < KEYS; ++i)
		t[CountedKey{i * 1237 % KEYS}] = i; // 1237 is odd: every id once, out of order
	EXPECT_LE(CountedKey::comparisons, KEYS * (BOUND + 3)) << "inserting " << KEYS << " keys";
	ASSERT_EQ(t.size(), KEYS);

	// Key -1 sits elsewhere, key KEYS is absent from the chain.
	const auto present = [&](const CountedKey& k) { return k.id >= 0 && k.id < KEYS; };
	const long find = mostComparisons(-1, KEYS, [&](const CountedKey& k) {
		const int* value = t.find(k);
		EXPECT_EQ(value != nullptr, present(k)) << k.id;
		if (value)
		{
			EXPECT_EQ(*value * 1237 % KEYS, k.id);
		}
	});
	EXPECT_LE(find, BOUND);
	const long contains = mostComparisons(-1, KEYS, [&](const CountedKey& k) { EXPECT_EQ(t.containsKey(k), present(k)); });
	EXPECT_LE(contains, BOUND);
	const long insert = mostComparisons(-1, KEYS, [&](const CountedKey& k) { t[k] += 0; });
	EXPECT_LE(insert, BOUND + 2);
	EXPECT_EQ(t.size(), KEYS + 2);
	const long remove = mostComparisons(-1, KEYS, [&](const CountedKey& k) { t.remove(k); });
	EXPECT_LE(remove, BOUND);
	EXPECT_EQ(t.size(), 0);
}

long mostComparisonsToGet(const CountedTable& t, int first, int last)
{
	return mostComparisons(first, last, [&](const CountedKey& k) { EXPECT_EQ(t.get(k), k.id); });
}

TEST(HashtableTest, ChainsChangedByGrowthCostFewComparisonsPerKey)
{
	// In 4,099 buckets, 2,000 keys of one hash share a chain; then come the other keys of a
	// row, then more of that hash up to 3,073 keys in all. Key -3 grows the table to 8,209
	// buckets, where the other keys leave or join the chain.
	const std::vector<int> rows[] = {{-1, -2}, {-4}};
	for (const std::vector<int>& others : rows)
	{
		const int KEYS = 3073 - static_cast<int>(others.size());
		CountedTable t;
		for (int id = 0; id < 2000; ++id)
			t[CountedKey{id}] = id;
		ASSERT_EQ(t.tableSize(), 4099);
		for (int id : others)
			t[CountedKey{id}] = id;
		for (int id = 2000; id < KEYS; ++id)
			t[CountedKey{id}] = id;
		t[CountedKey{-3}] = -3;
		ASSERT_EQ(t.tableSize(), 8209);
		EXPECT_LE(mostComparisonsToGet(t, 0, KEYS - 1), searchBound(KEYS + 1)) << others[0];
		for (int id : others)
			EXPECT_EQ(t.get(CountedKey{id}), id);
		EXPECT_EQ(t.get(CountedKey{-3}), -3);
	}
}

TEST(HashtableTest, AChainGrownLongBetweenGrowthsCostsFewComparisonsPerKey)
{
	// 100 keys of their own hashes grow the table to 257 buckets; 90 keys of one hash
	// then share a chain without growing it.
	CountedTable t;
	for (int id = -3; id > -103; --id)
		t[CountedKey{id}] = id;
	ASSERT_EQ(t.tableSize(), 257);
	for (int id = 0; id < 90; ++id)
		t[CountedKey{id}] = id;
	ASSERT_EQ(t.tableSize(), 257);
	EXPECT_LE(mostComparisonsToGet(t, 0, 89), searchBound(90));
}

std::string text(const String& key)
{
	return key.c_str();
}

std::string text(unsigned int key)
{
	return std::to_string(key);
}

// The same key without an order: its tables keep plain chains.
template <class K>
struct Unordered
{
	K key;
	bool operator==(const Unordered& o) const { return key == o.key; }
};

template <class K>
struct UnorderedHash
{
	int operator()(const Unordered<K>& k) const { return lang::Hash<K>()(k.key); }
};

// Every step on two tables of the same keys, one that may index its long chains and one
// that cannot; iteration and lookups must agree after each.
template <class K>
class BesidePlainChains
{
public:
	void insert(const K& key, int value)
	{
		m_indexed[key] = value;
		m_plain[Unordered<K>{key}] = value;
	}

	void remove(const K& key)
	{
		m_indexed.remove(key);
		m_plain.remove(Unordered<K>{key});
	}

	void clear()
	{
		m_indexed.clear();
		m_plain.clear();
	}

	void expectSame(const std::string& step, const std::vector<K>& absent) const
	{
		expectSame(step, m_indexed, m_plain, absent);
		const lang::Hashtable<K, int> indexedCopy(m_indexed);
		const lang::Hashtable<Unordered<K>, int, UnorderedHash<K>> plainCopy(m_plain);
		expectSame(step + ", copied", indexedCopy, plainCopy, absent);
		lang::Hashtable<K, int> indexedAssigned;
		indexedAssigned[K()] = 1;
		indexedAssigned = m_indexed;
		expectSame(step + ", assigned", indexedAssigned, plainCopy, absent);
	}

private:
	lang::Hashtable<K, int> m_indexed;
	lang::Hashtable<Unordered<K>, int, UnorderedHash<K>> m_plain;

	static void expectSame(const std::string& step, const lang::Hashtable<K, int>& indexed,
		const lang::Hashtable<Unordered<K>, int, UnorderedHash<K>>& plain, const std::vector<K>& absent)
	{
		std::vector<std::pair<std::string, int>> indexedOrder;
		for (const auto& pair : indexed)
			indexedOrder.emplace_back(text(pair.key), pair.value);
		std::vector<std::pair<std::string, int>> plainOrder;
		for (const auto& pair : plain)
		{
			plainOrder.emplace_back(text(pair.key.key), pair.value);
			const int* value = indexed.find(pair.key.key);
			EXPECT_TRUE(value && *value == pair.value) << step << ": " << text(pair.key.key);
		}
		EXPECT_EQ(indexed.size(), plain.size()) << step;
		EXPECT_EQ(indexed.tableSize(), plain.tableSize()) << step;
		EXPECT_TRUE(indexedOrder == plainOrder) << step;
		for (const K& key : absent)
			EXPECT_FALSE(indexed.containsKey(key)) << step << ": " << text(key);
	}
};

// Keys in insertion order, some of them long chains at every table size; extra keys make
// the table grow while the first key's bucket has its own pair free; absent keys share
// the keys' chains.
template <class K>
void expectPlainChainOrder(const std::vector<K>& keys, const std::vector<K>& extra, const std::vector<K>& absent)
{
	BesidePlainChains<K> tables;
	for (size_t i = 0; i < keys.size(); ++i)
		tables.insert(keys[i], static_cast<int>(i));
	tables.expectSame("inserted", absent);

	// The first key heads its bucket: removing it frees the bucket's own pair, which the
	// next key of that bucket takes; the second and the last are the ends of its chain.
	std::vector<K> removed = {keys[0], keys[1], keys[keys.size() - 1]};
	for (size_t i = 5; i + 1 < keys.size(); i += 3)
		removed.push_back(keys[i]);
	for (const K& key : removed)
		tables.remove(key);
	tables.expectSame("removed", removed);
	tables.insert(keys[0], -1);
	tables.insert(absent[0], -2);
	tables.expectSame("the first inserted again", {});
	tables.remove(keys[0]);
	tables.remove(absent[0]);
	for (size_t i = 0; i < extra.size(); ++i)
		tables.insert(extra[i], 100000 + static_cast<int>(i));
	tables.expectSame("grown", removed);
	for (size_t i = 0; i < removed.size(); i += 2)
		tables.insert(removed[i], -static_cast<int>(i));
	tables.expectSame("inserted again", absent);

	// Cleared pairs stay in their chains and are taken again last first.
	tables.clear();
	tables.expectSame("cleared", keys);
	for (size_t i = 0; i < keys.size(); i += 2)
		tables.insert(keys[i], static_cast<int>(i) + 1);
	tables.expectSame("filled again", absent);
	for (size_t i = 1; i < keys.size(); i += 2)
		tables.insert(keys[i], static_cast<int>(i) + 1);
	tables.expectSame("filled", absent);
}

std::vector<String> numbered(const char* prefix, int count)
{
	std::vector<String> names;
	for (int i = 0; i < count; ++i)
		names.push_back(String(prefix) + String(std::to_string(i).c_str()));
	return names;
}

TEST(HashtableTest, ChainsOfNamesOfOneHashKeepTheirOrder)
{
	static_assert(lang::HashtableKeyOrdered<String>::value, "names are indexed");
	static_assert(!lang::HashtableKeyOrdered<Unordered<String>>::value, "a key without operator< is not");

	// 512 names of nine blocks, out of order; names of ten blocks share another hash.
	// "C#" hashes as "Aa" too.
	const std::vector<String> nine = namesOfOneHash(9);
	std::vector<String> colliding;
	for (size_t i = 0; i < nine.size(); ++i)
		colliding.push_back(nine[i * 37 % nine.size()]);
	std::vector<String> absent;
	for (int i = 0; i < 4; ++i)
		absent.push_back(String("C#") + nine[i].substring(2, nine[i].length()));
	const std::vector<String> ten = namesOfOneHash(10);

	// Alone, each long chain moves whole when the table grows; beside ordinary names,
	// some of those join it in a larger table.
	expectPlainChainOrder(colliding, std::vector<String>(ten.begin(), ten.begin() + 700), absent);
	std::vector<String> mixed;
	const std::vector<String> ordinary = numbered("block", 300);
	for (size_t i = 0; i < colliding.size(); ++i)
	{
		mixed.push_back(colliding[i]);
		if (i < ordinary.size())
			mixed.push_back(ordinary[i]);
	}
	expectPlainChainOrder(mixed, numbered("other", 1100), absent);
}

TEST(HashtableTest, ChainsSplitOrJoinedByGrowthKeepTheirOrder)
{
	// Integers hash to themselves. Multiples of 37 × 67 share a chain at 37 and 67 buckets
	// and spread over several at 131; multiples of 131 × 257 meet in one chain only from
	// 131 buckets on, up to 257; a key with the top bit set hashes as the key without it.
	std::vector<unsigned int> keys;
	for (unsigned int j = 0; j < 40; ++j)
	{
		keys.push_back(37u * 67u * j);
		keys.push_back(131u * 257u * (j + 1));
		if (j % 4 == 0)
			keys.push_back(0x80000000u | (131u * 257u * (j + 1)));
		keys.push_back(j * 7 + 1);
	}
	std::vector<unsigned int> extra;
	for (unsigned int j = 0; j < 150; ++j)
		extra.push_back(j * 7 + 3);
	const std::vector<unsigned int> absent = {37u * 67u * 41, 131u * 257u * 43, 0x80000000u};
	expectPlainChainOrder(keys, extra, absent);
}

} // namespace
