// Out-of-line members of lang::Hashtable, included by HashTable.h.

#include <lang/OutOfMemoryException.h>
#include <cstdint>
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
	m_extraPairs = 0;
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
	for (int i = 0; i < m_tableSize; ++i)
	{
		Pair* p = m_table[i].next;
		while (p)
		{
			Pair* next = p->next;
			delete p;
			p = next;
		}
	}
	freeTable(m_table, m_tableSize);
	m_table = nullptr;
	m_tableSize = 0;
}

template <class K, class V, class H>
const typename Hashtable<K, V, H>::Pair* Hashtable<K, V, H>::findUsed(const K& key) const
{
	if (m_tableSize == 0)
		return nullptr;
	const uint32_t h = hashOf(key);
	for (const Pair* p = &m_table[h % static_cast<uint32_t>(m_tableSize)]; p; p = p->next)
		if (p->used && p->hash == h && p->key == key)
			return p;
	return nullptr;
}

template <class K, class V, class H>
typename Hashtable<K, V, H>::Pair* Hashtable<K, V, H>::getPair(Pair* table, int size, const K& key)
{
	const uint32_t h = hashOf(key);
	Pair* head = &table[h % static_cast<uint32_t>(size)];
	Pair* freePair = nullptr;
	for (Pair* p = head; p; p = p->next)
	{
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
	if (!freePair)
	{
		freePair = new (std::nothrow) Pair;
		if (!freePair)
			throw_OutOfMemoryException();
		freePair->next = head->next;
		head->next = freePair;
		++m_extraPairs;
	}
	freePair->key = key;
	freePair->value = m_defaultValue;
	freePair->hash = h;
	return freePair;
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
	int* buckets = nullptr;
	if (m_count > 0)
	{
		buckets = new (std::nothrow) int[m_count];
		if (!buckets)
		{
			freeTable(newTable, newSize);
			throw_OutOfMemoryException();
		}
	}

	// Pass 1: the new bucket of each used pair, and how many of the old
	// buckets' own pairs land in an occupied bucket and need a heap pair.
	int needed = 0;
	int n = 0;
	for (int i = 0; i < m_tableSize; ++i)
	{
		for (Pair* p = &m_table[i]; p; p = p->next)
		{
			if (!p->used)
				continue;
			const int b = static_cast<int>(p->hash % static_cast<uint32_t>(newSize));
			buckets[n++] = b;
			if (newTable[b].used)
				needed += p == &m_table[i] ? 1 : 0;
			else
				newTable[b].used = true;
		}
	}
	for (int i = 0; i < newSize; ++i)
		newTable[i].used = false;

	Pair* spare = nullptr;
	for (int i = 0; i < needed; ++i)
	{
		Pair* q = new (std::nothrow) Pair;
		if (!q)
		{
			while (spare)
			{
				Pair* next = spare->next;
				delete spare;
				spare = next;
			}
			delete[] buckets;
			freeTable(newTable, newSize);
			throw_OutOfMemoryException();
		}
		q->next = spare;
		spare = q;
	}

	// Pass 2: move every used pair; nothing here allocates.
	m_extraPairs = 0;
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
						delete p;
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
					q->next = head->next;
					head->next = q;
					++m_extraPairs;
				}
			}
			else if (onHeap)
			{
				delete p;
			}
			p = next;
		}
	}
	delete[] buckets;
	freeTable(m_table, m_tableSize);

	m_table = newTable;
	m_tableSize = newSize;
	m_threshold = static_cast<int>(static_cast<float>(newSize) * m_loadFactor);
}

template <class K, class V, class H>
V& Hashtable<K, V, H>::operator[](const K& key)
{
	if (m_count + 1 >= m_threshold)
		grow();
	Pair* p = getPair(m_table, m_tableSize, key);
	if (!p->used)
	{
		p->used = true;
		++m_count;
	}
	return p->value;
}

template <class K, class V, class H>
void Hashtable<K, V, H>::remove(const K& key)
{
	if (m_tableSize == 0)
		return;
	Pair* prev = nullptr;
	for (Pair* p = &m_table[bucketOf(key, m_tableSize)]; p; prev = p, p = p->next)
	{
		if (p->used && p->key == key)
		{
			p->used = false;
			p->key = K();
			p->value = V();
			--m_count;
			if (prev)
			{
				prev->next = p->next;
				delete p;
			}
			return;
		}
	}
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
	{
		for (const Pair* p = &other.m_table[i]; p; p = p->next)
		{
			if (p->used)
			{
				Pair* q = getPair(m_table, m_tableSize, p->key);
				q->value = p->value;
				q->used = true;
			}
		}
	}
	m_loadFactor = other.m_loadFactor;
	m_count = other.m_count;
	m_threshold = other.m_threshold;
	return *this;
}

} // lang
