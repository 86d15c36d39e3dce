#ifndef LANG_HASHTABLE_H
#define LANG_HASHTABLE_H

#include <lang/HashtableChainIndex.h>
#include <lang/Object.h>
#include <lang/String.h>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace lang
{

/**
 * Bucket count after n: the first of 37, 67, 131, 257, 521, 1031, 2053, 4099,
 * 8209, 16411, 32771, 65543, 129403 greater than n; from 129403 on,
 * (n + 129403) with its lowest bit set.
 */
int Hashtable_getLargerInt(int n);

/**
 * Raw memory for a bucket array of the given size in bytes, or null when none can be
 * had. Blocks that tables have given back are handed out again before new memory is
 * taken: a table that grows frees a bucket array at every step, and memory of that size
 * returned to the system comes back as fresh pages, each a page fault, at the next step.
 */
void* Hashtable_allocateBuckets(size_t bytes);

/** Gives back a block of Hashtable_allocateBuckets (its elements already destroyed). */
void Hashtable_releaseBuckets(void* block, size_t bytes);

/**
 * Hash functor. Integral, enum and pointer keys hash to their own value;
 * lang::String keys use String::hashCode (h = h * 31 + signed byte).
 */
template <class K>
class Hash
{
public:
	int operator()(const K& key) const
	{
		if constexpr (std::is_pointer<K>::value)
			return static_cast<int>(reinterpret_cast<uintptr_t>(key));
		else
			return static_cast<int>(key);
	}
};

template <>
class Hash<String>
{
public:
	int operator()(const String& key) const { return key.hashCode(); }
};

/**
 * One entry of a Hashtable. A pair with used false is free: it may sit in a
 * chain holding a stale or default key and value and is skipped by lookups and
 * iteration.
 */
template <class K, class V>
class HashtablePair
{
public:
	K key{};
	V value{};
	HashtablePair* next = nullptr;
	bool used = false;
	/** Hash of key with the top bit cleared, kept so growth need not hash again. */
	uint32_t hash = 0;
};

/**
 * Chained hash map, itself a reference-counted object. Each bucket's first
 * pair lives in the bucket array; collisions chain heap pairs after it, a new
 * one always right after the bucket's own pair. The bucket count steps through
 * Hashtable_getLargerInt; the table grows before an insertion when count + 1
 * reaches 0.75 times the bucket count. Absent keys read as the default value.
 *
 * The hash is public, so names can be made to share it. A chain longer than
 * eight pairs whose key type has an operator< gets an ordered index beside it
 * (HashtableChainIndex), and finding, inserting and removing a key in it cost a
 * few key comparisons however long it is; the chain, and so the iteration
 * order, stays as without it.
 *
 * Iteration visits the used pairs bucket by bucket, each bucket's own pair
 * first, then along its chain:
 *
 *     for (auto it = table.begin(); it != table.end(); ++it)
 *         use(it.key(), it.value());
 *     for (auto& pair : table)            // HashtablePair<K,V>&
 *         use(pair.key, pair.value);
 *
 * Changing the table (insertion, removal) while iterating invalidates the
 * iterators; assigning to it.value() does not.
 */
template <class K, class V, class H = Hash<K>>
class Hashtable : public Object
{
public:
	typedef HashtablePair<K, V> Pair;

	template <class P, class T>
	class IteratorBase
	{
	public:
		IteratorBase() : m_table(nullptr), m_bucket(0), m_pair(nullptr) {}

		P& operator*() const { return *m_pair; }
		P* operator->() const { return m_pair; }
		const K& key() const { return m_pair->key; }
		auto& value() const { return m_pair->value; }

		IteratorBase& operator++()
		{
			m_pair = m_pair->next;
			settle();
			return *this;
		}

		bool operator==(const IteratorBase& o) const { return m_pair == o.m_pair; }
		bool operator!=(const IteratorBase& o) const { return m_pair != o.m_pair; }

	private:
		friend class Hashtable;
		T* m_table;
		int m_bucket;
		P* m_pair;

		IteratorBase(T* table, int bucket, P* pair) : m_table(table), m_bucket(bucket), m_pair(pair) { settle(); }

		/** Moves forward to the next used pair, or to the end (null pair). */
		void settle()
		{
			for (;;)
			{
				while (m_pair && !m_pair->used)
					m_pair = m_pair->next;
				if (m_pair || !m_table || m_bucket + 1 >= m_table->m_tableSize)
					return;
				++m_bucket;
				m_pair = &m_table->m_table[m_bucket];
			}
		}
	};

	typedef IteratorBase<Pair, Hashtable> Iterator;
	typedef IteratorBase<const Pair, const Hashtable> ConstIterator;

	Hashtable() { defaults(); }
	Hashtable(const Hashtable& other);
	~Hashtable() override;

	Hashtable& operator=(const Hashtable& other);

	/** The value of key, inserting key with the default value when absent. */
	V& operator[](const K& key);

	/** The value of key, or the default value when absent. Changes nothing. */
	const V& get(const K& key) const
	{
		const Pair* p = findUsed(key);
		return p ? p->value : m_defaultValue;
	}

	/** The stored value of key, or null when absent. */
	V* find(const K& key) { return const_cast<V*>(static_cast<const Hashtable*>(this)->find(key)); }

	const V* find(const K& key) const
	{
		const Pair* p = findUsed(key);
		return p ? &p->value : nullptr;
	}

	bool containsKey(const K& key) const { return findUsed(key) != nullptr; }

	/** Removes the pair of key if present; an absent key changes nothing. */
	void remove(const K& key);

	/** Removes every pair, keeping the buckets (and chained pairs for reuse). */
	void clear();

	/** Number of used pairs. */
	int size() const { return m_count; }

	/** Number of buckets (0 before the first insertion). */
	int tableSize() const { return m_tableSize; }

	/** Insertion count that makes the next insertion grow the table. */
	int threshold() const { return m_threshold; }

	void setDefaultValue(const V& v) { m_defaultValue = v; }
	const V& defaultValue() const { return m_defaultValue; }

	Iterator begin() { return m_tableSize > 0 ? Iterator(this, 0, &m_table[0]) : Iterator(); }
	Iterator end() { return Iterator(); }
	ConstIterator begin() const { return m_tableSize > 0 ? ConstIterator(this, 0, &m_table[0]) : ConstIterator(); }
	ConstIterator end() const { return ConstIterator(); }

private:
	/** Pairs chained after a bucket's own pair know their predecessor, so that an indexed chain unlinks without a walk. */
	struct ChainedPair : Pair
	{
		Pair* prev = nullptr;
	};

	typedef HashtableChainIndex<Pair> Index;

	static constexpr bool ORDERED = HashtableKeyOrdered<K>::value;

	/** Longest chain walked without an index: as long as Java's HashMap lets a bin grow before it becomes a tree. */
	static constexpr int UNINDEXED_LENGTH = 8;

	int m_tableSize;
	Pair* m_table;
	float m_loadFactor;
	int m_count;
	int m_threshold;
	V m_defaultValue = V();
	/** Per bucket the index of its chain, or null; null as a whole until a chain is long. */
	Index** m_indexes;

	static uint32_t hashOf(const K& key) { return static_cast<uint32_t>(H()(key)) & 0x7FFFFFFFu; }
	static int bucketOf(uint32_t hash, int size) { return static_cast<int>(hash % static_cast<uint32_t>(size)); }

	/** The used pair of key, or null. */
	const Pair* findUsed(const K& key) const;

	/** The used pair of key; when absent, a free pair (reused, or newly linked after the head) made used with key and the default value. */
	Pair* getPair(const K& key);
	/** getPair in a chain with an index: the index finds the pair, or the place of a new one. */
	Pair* getIndexedPair(Index& index, Pair* head, uint32_t hash, const K& key);

	/** A new chained pair holding key, its hash and the default value. */
	Pair* newChainedPair(const K& key, uint32_t hash) const;
	static void linkAfterHead(Pair* head, Pair* pair);
	/** Takes a chained pair out of its chain, after prev, and frees it. */
	static void unlink(Pair* prev, Pair* pair);
	static void deleteChainedPair(Pair* pair) { delete static_cast<ChainedPair*>(pair); }

	/** Null nearly always: a table whose chains are all short has no index array at all. */
	Index* indexOf(int bucket) const { return __builtin_expect(m_indexes != nullptr, 0) ? m_indexes[bucket] : nullptr; }
	/** Gives the bucket's chain an index; without memory for one it stays a plain chain. */
	void indexChain(int bucket);
	void dropIndex(int bucket);
	void deleteIndexes();

	void grow();
	static Pair* allocateTable(int size);
	static void freeTable(Pair* table, int size);
	void deallocateTable();
	void defaults();
};

} // lang

#include <lang/HashTable.inl>

#endif
