// Out-of-line members of lang::Hashtable, included by HashTable.h.

#include <lang/OutOfMemoryException.h>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace lang
{

template <class K, class V, class H>
void Hashtable<K, V, H>::defaults()
{
	m_tableSize = 0;
	m_table = nullptr;
	m_loadFactor = 0.75f;
	m_count = 0;
	m_threshold = 0;
	m_indexes = nullptr;
}

template <class K, class V, class H>
Hashtable<K, V, H>::Hashtable(const Hashtable& other) : Object(other)
{
	defaults();
	*this = other;
}

template <class K, class V, class H>
Hashtable<K, V, H>::~Hashtable()
{
	deallocateTable();
}

template <class K, class V, class H>
typename Hashtable<K, V, H>::Pair* Hashtable<K, V, H>::allocateTable(int size)
{
	if (size < 0 || static_cast<size_t>(size) > SIZE_MAX / sizeof(Pair))
		throw_OutOfMemoryException();
	void* block = Hashtable_allocateBuckets(static_cast<size_t>(size) * sizeof(Pair));
	if (!block)
		throw_OutOfMemoryException();
	Pair* table = static_cast<Pair*>(block);
	for (int i = 0; i < size; ++i)
		new (table + i) Pair();
	return table;
}

template <class K, class V, class H>
void Hashtable<K, V, H>::freeTable(Pair* table, int size)
{
	if (!table)
		return;
	for (int i = 0; i < size; ++i)
		table[i].~Pair();
	Hashtable_releaseBuckets(table, static_cast<size_t>(size) * sizeof(Pair));
}

template <class K, class V, class H>
void Hashtable<K, V, H>::deallocateTable()
{
	deleteIndexes();
	for (int i = 0; i < m_tableSize; ++i)
	{
		Pair* p = m_table[i].next;
		while (p)
		{
			Pair* next = p->next;
			deleteChainedPair(p);
			p = next;
		}
	}
	freeTable(m_table, m_tableSize);
	m_table = nullptr;
	m_tableSize = 0;
}

template <class K, class V, class H>
void Hashtable<K, V, H>::indexChain(int bucket)
{
	if (!m_indexes)
	{
		m_indexes = new (std::nothrow) Index*[m_tableSize]();
		if (!m_indexes)
			return;
	}
	try
	{
		m_indexes[bucket] = new Index(&m_table[bucket]);
	}
	catch (const std::bad_alloc&)
	{
		// Lookups walk the chain until a later insertion tries again.
	}
}

template <class K, class V, class H>
void Hashtable<K, V, H>::dropIndex(int bucket)
{
	delete m_indexes[bucket];
	m_indexes[bucket] = nullptr;
}

template <class K, class V, class H>
void Hashtable<K, V, H>::deleteIndexes()
{
	if (!m_indexes)
		return;
	for (int i = 0; i < m_tableSize; ++i)
		delete m_indexes[i];
	delete[] m_indexes;
	m_indexes = nullptr;
}

template <class K, class V, class H>
const typename Hashtable<K, V, H>::Pair* Hashtable<K, V, H>::findUsed(const K& key) const
{
	if (m_tableSize == 0)
		return nullptr;
	const uint32_t h = hashOf(key);
	const int bucket = bucketOf(h, m_tableSize);
	if constexpr (ORDERED)
	{
		if (const Index* index = indexOf(bucket))
			return index->find(h, key);
	}
	for (const Pair* p = &m_table[bucket]; p; p = p->next)
		if (p->used && p->hash == h && p->key == key)
			return p;
	return nullptr;
}

template <class K, class V, class H>
typename Hashtable<K, V, H>::Pair* Hashtable<K, V, H>::newChainedPair(const K& key, uint32_t hash) const
{
	ChainedPair* pair = new (std::nothrow) ChainedPair;
	if (!pair)
		throw_OutOfMemoryException();
	try
	{
		pair->key = key;
		pair->value = m_defaultValue;
	}
	catch (...)
	{
		delete pair;
		throw;
	}
	pair->hash = hash;
	return pair;
}

template <class K, class V, class H>
void Hashtable<K, V, H>::linkAfterHead(Pair* head, Pair* pair)
{
	pair->next = head->next;
	if (pair->next)
		static_cast<ChainedPair*>(pair->next)->prev = pair;
	head->next = pair;
	static_cast<ChainedPair*>(pair)->prev = head;
}

template <class K, class V, class H>
void Hashtable<K, V, H>::unlink(Pair* prev, Pair* pair)
{
	prev->next = pair->next;
	if (pair->next)
		static_cast<ChainedPair*>(pair->next)->prev = prev;
	deleteChainedPair(pair);
}

template <class K, class V, class H>
typename Hashtable<K, V, H>::Pair* Hashtable<K, V, H>::getPair(const K& key)
{
	const uint32_t h = hashOf(key);
	const int bucket = bucketOf(h, m_tableSize);
	Pair* head = &m_table[bucket];
	if constexpr (ORDERED)
	{
		if (Index* index = indexOf(bucket))
			return getIndexedPair(*index, head, h, key);
	}
	Pair* freePair = nullptr;
	int length = 0;
	for (Pair* p = head; p; p = p->next)
	{
		++length;
		if (p->used)
		{
			if (p->hash == h && p->key == key)
				return p;
		}
		else
		{
			// The last free pair passed is the one reused.
			freePair = p;
		}
	}
	if (freePair)
	{
		freePair->key = key;
		freePair->value = m_defaultValue;
		freePair->hash = h;
	}
	else
	{
		freePair = newChainedPair(key, h);
		linkAfterHead(head, freePair);
		++length;
	}
	freePair->used = true;
	++m_count;
	if constexpr (ORDERED)
	{
		if (length > UNINDEXED_LENGTH)
			indexChain(bucket);
	}
	return freePair;
}

template <class K, class V, class H>
typename Hashtable<K, V, H>::Pair* Hashtable<K, V, H>::getIndexedPair(Index& index, Pair* head, uint32_t hash, const K& key)
{
	typename Index::Position position;
	if (Pair* found = index.locate(hash, key, position))
		return found;
	Pair* pair = index.lastFree();
	if (pair)
	{
		pair->key = key;
		pair->value = m_defaultValue;
		pair->hash = hash;
		index.takeLastFree();
	}
	else
	{
		pair = newChainedPair(key, hash);
		linkAfterHead(head, pair);
	}
	pair->used = true;
	++m_count;
	try
	{
		index.add(position, pair);
	}
	catch (const std::bad_alloc&)
	{
		// The chain holds the pair; without its index it is walked again.
		dropIndex(static_cast<int>(head - m_table));
	}
	return pair;
}

template <class K, class V, class H>
void Hashtable<K, V, H>::grow()
{
	// Same placement as re-inserting every used pair in bucket and chain order
	// (a bucket's own pair first, later ones linked right after it), but keys
	// and values are moved and chained pairs relinked instead of copied.
	// Everything that can fail is allocated before the first pair moves, so a
	// failed allocation leaves the table as it was.
	const int newSize = Hashtable_getLargerInt(m_tableSize);
	Pair* newTable = allocateTable(newSize);
	std::unique_ptr<int[]> buckets(new (std::nothrow) int[static_cast<size_t>(m_count)]);
	if (!buckets)
	{
		freeTable(newTable, newSize);
		throw_OutOfMemoryException();
	}

	// Pass 1: the new bucket of each used pair, and how many of the old
	// buckets' own pairs land in an occupied bucket and need a heap pair.
	// For keys that can be indexed, each new bucket's own pair counts the
	// pairs chained after it in its hash until pass 2 gives it its pair's
	// hash: counted only on a collision, which most pairs never meet.
	int needed = 0;
	int longChains = 0;
	int n = 0;
	for (int i = 0; i < m_tableSize; ++i)
	{
		if constexpr (ORDERED)
		{
			const Index* index = indexOf(i);
			if (index && index->oneHash())
			{
				// All of the chain goes to one bucket: no need to walk it here.
				const int b = bucketOf(index->hash(), newSize);
				const uint32_t count = static_cast<uint32_t>(index->size());
				std::fill(&buckets[n], &buckets[n] + count, b);
				n += static_cast<int>(count);
				Pair& head = newTable[b];
				const uint32_t chained = head.used ? count : count - 1;
				if (head.hash < UNINDEXED_LENGTH && head.hash + chained >= UNINDEXED_LENGTH)
					++longChains;
				head.hash += chained;
				if (head.used)
					needed += m_table[i].used ? 1 : 0;
				else
					head.used = true;
				continue;
			}
		}
		for (Pair* p = &m_table[i]; p; p = p->next)
		{
			if (!p->used)
				continue;
			const int b = bucketOf(p->hash, newSize);
			buckets[n++] = b;
			Pair& head = newTable[b];
			if (head.used)
			{
				needed += p == &m_table[i] ? 1 : 0;
				if constexpr (ORDERED)
				{
					if (++head.hash == UNINDEXED_LENGTH)
						++longChains;
				}
			}
			else
			{
				head.used = true;
			}
		}
	}

	Pair* spare = nullptr;
	for (int i = 0; i < needed; ++i)
	{
		Pair* q = new (std::nothrow) ChainedPair;
		if (!q)
		{
			while (spare)
			{
				Pair* next = spare->next;
				deleteChainedPair(spare);
				spare = next;
			}
			freeTable(newTable, newSize);
			throw_OutOfMemoryException();
		}
		q->next = spare;
		spare = q;
	}

	// An index whose keys all share one hash moves with its chain when nothing else
	// joins it, so growing costs no key comparisons beyond one search; the others are
	// dropped, and long new chains indexed afresh after the move. Without memory for
	// that, the chains stay plain.
	Index** newIndexes = nullptr;
	std::unique_ptr<int[]> longBuckets;
	if constexpr (ORDERED)
	{
		if (longChains > 0)
		{
			newIndexes = new (std::nothrow) Index*[newSize]();
			longBuckets.reset(new (std::nothrow) int[static_cast<size_t>(longChains)]);
			if (!newIndexes || !longBuckets)
			{
				delete[] newIndexes;
				newIndexes = nullptr;
				longBuckets.reset();
			}
		}
		for (int i = 0; newIndexes && m_indexes && i < m_tableSize; ++i)
		{
			Index* index = m_indexes[i];
			if (!index || !index->oneHash())
				continue;
			Pair* first = &m_table[i];
			while (!first->used)
				first = first->next;
			const int b = bucketOf(first->hash, newSize);
			const uint32_t chained = newTable[b].hash;
			if (chained + 1 != index->size() || chained < UNINDEXED_LENGTH)
				continue;
			index->beginMove(first);
			newIndexes[b] = index;
			m_indexes[i] = nullptr;
		}
		deleteIndexes();
	}
	int longCount = 0;
	for (int i = 0; i < newSize; ++i)
	{
		newTable[i].used = false;
		if constexpr (ORDERED)
		{
			if (newTable[i].hash >= UNINDEXED_LENGTH && longBuckets)
				longBuckets[longCount++] = i;
		}
	}

	// Pass 2: move every used pair; nothing here allocates.
	n = 0;
	for (int i = 0; i < m_tableSize; ++i)
	{
		Pair* p = &m_table[i];
		while (p)
		{
			Pair* const next = p->next;
			const bool onHeap = p != &m_table[i];
			if (p->used)
			{
				Pair* head = &newTable[buckets[n++]];
				if (!head->used)
				{
					head->key = std::move(p->key);
					head->value = std::move(p->value);
					head->hash = p->hash;
					head->used = true;
					if (onHeap)
						deleteChainedPair(p);
				}
				else
				{
					Pair* q = p;
					if (!onHeap)
					{
						q = spare;
						spare = spare->next;
						q->key = std::move(p->key);
						q->value = std::move(p->value);
						q->hash = p->hash;
						q->used = true;
					}
					linkAfterHead(head, q);
				}
			}
			else if (onHeap)
			{
				deleteChainedPair(p);
			}
			p = next;
		}
	}
	freeTable(m_table, m_tableSize);

	m_table = newTable;
	m_tableSize = newSize;
	m_threshold = static_cast<int>(static_cast<float>(newSize) * m_loadFactor);
	m_indexes = newIndexes;
	if constexpr (ORDERED)
	{
		for (int k = 0; k < longCount; ++k)
		{
			// A moved chain's first pair now sits in its bucket's own pair.
			const int b = longBuckets[k];
			if (Index* index = indexOf(b))
				index->movedFirst(&m_table[b]);
			else
				indexChain(b);
		}
	}
}

template <class K, class V, class H>
V& Hashtable<K, V, H>::operator[](const K& key)
{
	if (m_count + 1 >= m_threshold)
		grow();
	return getPair(key)->value;
}

template <class K, class V, class H>
void Hashtable<K, V, H>::remove(const K& key)
{
	if (m_tableSize == 0)
		return;
	const uint32_t h = hashOf(key);
	const int bucket = bucketOf(h, m_tableSize);
	Pair* head = &m_table[bucket];
	Pair* pair = nullptr;
	Pair* prev = nullptr;
	bool indexed = false;
	if constexpr (ORDERED)
	{
		if (Index* index = indexOf(bucket))
		{
			indexed = true;
			pair = index->remove(h, key);
			if (!pair)
				return;
			if (pair == head)
			{
				try
				{
					index->addFreeHead(head);
				}
				catch (const std::bad_alloc&)
				{
					dropIndex(bucket);
				}
			}
			else
			{
				prev = static_cast<ChainedPair*>(pair)->prev;
			}
		}
	}
	if (!indexed)
	{
		for (Pair* p = head; p; prev = p, p = p->next)
		{
			if (p->used && p->hash == h && p->key == key)
			{
				pair = p;
				break;
			}
		}
		if (!pair)
			return;
	}
	pair->used = false;
	pair->key = K();
	pair->value = V();
	--m_count;
	if (pair != head)
		unlink(prev, pair);
}

template <class K, class V, class H>
void Hashtable<K, V, H>::clear()
{
	for (int i = 0; i < m_tableSize; ++i)
	{
		for (Pair* p = &m_table[i]; p; p = p->next)
		{
			if (p->used)
			{
				p->used = false;
				p->key = K();
				p->value = V();
				--m_count;
			}
		}
		if constexpr (ORDERED)
		{
			if (Index* index = indexOf(i))
			{
				try
				{
					index->rebuild(&m_table[i]);
				}
				catch (const std::bad_alloc&)
				{
					dropIndex(i);
				}
			}
		}
	}
}

template <class K, class V, class H>
Hashtable<K, V, H>& Hashtable<K, V, H>::operator=(const Hashtable& other)
{
	if (this == &other)
		return *this;
	deallocateTable();
	defaults();
	m_defaultValue = other.m_defaultValue;
	if (other.m_count == 0)
		return *this;

	m_table = allocateTable(other.m_tableSize);
	m_tableSize = other.m_tableSize;
	for (int i = 0; i < other.m_tableSize; ++i)
		for (const Pair* p = &other.m_table[i]; p; p = p->next)
			if (p->used)
				getPair(p->key)->value = p->value;
	m_loadFactor = other.m_loadFactor;
	m_threshold = other.m_threshold;
	return *this;
}

} // lang
