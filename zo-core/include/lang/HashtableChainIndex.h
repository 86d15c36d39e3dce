#ifndef LANG_HASHTABLECHAININDEX_H
#define LANG_HASHTABLECHAININDEX_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include <lang/String.h>

namespace lang
{

/**
 * True when keys of type K can be ordered with operator< (numbers, pointers, lang::String).
 * Only such keys get a HashtableChainIndex; the order must agree with the keys' operator==.
 */
template <class K, class = void>
struct HashtableKeyOrdered : std::false_type
{
};

template <class K>
struct HashtableKeyOrdered<K, std::void_t<decltype(std::declval<const K&>() < std::declval<const K&>())>>
	: std::is_convertible<decltype(std::declval<const K&>() < std::declval<const K&>()), bool>
{
};

/**
 * A second, cheap function of a key, so that most steps of a search in a long chain
 * compare two numbers held side by side in the index instead of two keys held elsewhere.
 * Keys of one digest are still ordered by the key itself, so data that makes digests
 * collide too only brings back the key comparisons. Keys other than strings have none (0).
 */
template <class K>
struct HashtableKeyDigest
{
	uint32_t operator()(const K&) const { return 0; }
};

template <>
struct HashtableKeyDigest<String>
{
	/** Eight bytes at a time through a multiply-and-shift mix, nothing like the table's hash. */
	uint32_t operator()(const String& key) const
	{
		const char* p = key.c_str();
		const size_t n = static_cast<size_t>(key.length());
		uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
		size_t i = 0;
		for (; i + 8 <= n; i += 8)
		{
			uint64_t w;
			memcpy(&w, p + i, 8);
			h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
			h ^= h >> 31;
		}
		uint64_t w = 0;
		for (size_t shift = 0; i < n; ++i, shift += 8)
			w |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << shift;
		h = (h ^ w) * 0x94D049BB133111EBull;
		return static_cast<uint32_t>(h >> 32);
	}
};

/**
 * Ordered index beside one long chain of a Hashtable. The hash is public, so data can
 * put any number of keys into one chain, and walking it would cost a comparison per key.
 * The index keeps the chain's used pairs ordered by rank (hash, then digest) and then by
 * key, so that finding, adding and removing a key costs a number of key comparisons
 * logarithmic in the chain's length; and the chain's free pairs in chain order, so that
 * an insertion reuses the last of them as a walk would. The chain itself is left as it
 * is: it still gives the iteration order.
 *
 * The order lives in sorted blocks of at most 128 entries, with the last rank of each
 * block in an array of their own: a search looks at numbers that lie together, where a
 * node-based tree would miss the cache at nearly every step. The ranks of a chain of one
 * hash spread evenly, so the search starts where the key's digest falls in each array
 * and mostly touches one line of its block.
 */
template <class Pair>
class HashtableChainIndex
{
public:
	typedef typename std::remove_cv<decltype(Pair::key)>::type Key;

	/** Where a key's entry is or would go, found by locate, for add. */
	struct Position
	{
		size_t block;
		size_t slot;
		uint64_t rank;
	};

	explicit HashtableChainIndex(Pair* head) { rebuild(head); }

	/** Reads the chain from its head again: its used pairs into the order, its free ones in chain order. */
	void rebuild(Pair* head)
	{
		std::vector<Entry> used;
		std::vector<Pair*> free;
		for (Pair* p = head; p; p = p->next)
		{
			if (p->used)
				used.push_back(Entry{rankOf(p->hash, p->key), p});
			else
				free.push_back(p);
		}
		std::sort(used.begin(), used.end(), [](const Entry& a, const Entry& b) { return before(a, b.rank, b.pair->key); });
		// Blocks half full, so that the next insertions do not split them at once.
		std::vector<Block> blocks;
		std::vector<uint64_t> lastRanks;
		for (size_t i = 0; i < used.size(); i += MOST / 2)
		{
			blocks.emplace_back(used.begin() + static_cast<std::ptrdiff_t>(i),
				used.begin() + static_cast<std::ptrdiff_t>(std::min(i + MOST / 2, used.size())));
			lastRanks.push_back(blocks.back().back().rank);
		}
		m_blocks.swap(blocks);
		m_lastRanks.swap(lastRanks);
		m_free.swap(free);
		m_size = used.size();
	}

	/** Number of used pairs in the chain. */
	size_t size() const { return m_size; }

	/** True when the chain's used pairs all have one hash (and so stay together in any bucket array). */
	bool oneHash() const { return m_size > 0 && hash() == static_cast<uint32_t>(m_lastRanks.back() >> 32); }

	/** The hash of the first pair in the order; the hash of them all when oneHash. */
	uint32_t hash() const { return static_cast<uint32_t>(m_blocks.front().front().rank >> 32); }

	/** The used pair of key, or null. */
	Pair* find(uint32_t hash, const Key& key) const
	{
		Position at;
		return locate(hash, key, at);
	}

	/** The used pair of key, or null; either way at is where key's entry is or goes. */
	Pair* locate(uint32_t hash, const Key& key, Position& at) const
	{
		// Ranks alone first: numbers lying side by side, and nearly every rank belongs to
		// one key, which one comparison of keys then settles.
		at.rank = rankOf(hash, key);
		at.block = blockByRank(at.rank);
		if (at.block == m_blocks.size())
			return atEnd(at);
		const Block& block = m_blocks[at.block];
		at.slot = slotByRank(at.block, at.rank);
		// The block's last rank is not below key's, so slot is inside the block.
		const Entry& entry = block[at.slot];
		if (entry.rank != at.rank)
			return nullptr;
		if (!rankShared(at))
		{
			if (entry.pair->key == key)
				return entry.pair;
			at.slot += std::less<Key>()(entry.pair->key, key) ? 1 : 0;
			return nullptr;
		}

		// Keys that share a rank, data made to collide twice over: ordered by the key.
		at.block = blockByKey(at.rank, key);
		if (at.block == m_blocks.size())
			return atEnd(at);
		const Block& shared = m_blocks[at.block];
		at.slot = keyBound(shared, at.rank, key);
		const Entry& found = shared[at.slot];
		return found.rank == at.rank && !std::less<Key>()(key, found.pair->key) ? found.pair : nullptr;
	}

	/** Adds a pair just made used, where locate found its key would go. */
	void add(const Position& at, Pair* pair)
	{
		const Entry entry{at.rank, pair};
		if (m_blocks.empty())
		{
			m_blocks.emplace_back(1, entry);
			m_lastRanks.push_back(entry.rank);
			++m_size;
			return;
		}
		Block& block = m_blocks[at.block];
		block.insert(block.begin() + static_cast<std::ptrdiff_t>(at.slot), entry);
		++m_size;
		m_lastRanks[at.block] = block.back().rank;
		if (block.size() > MOST)
			split(at.block);
	}

	/** Takes the used pair of key out of the order and returns it, or null when there is none. */
	Pair* remove(uint32_t hash, const Key& key)
	{
		Position at;
		Pair* pair = locate(hash, key, at);
		if (!pair)
			return nullptr;
		Block& block = m_blocks[at.block];
		block.erase(block.begin() + static_cast<std::ptrdiff_t>(at.slot));
		--m_size;
		if (block.empty())
		{
			m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(at.block));
			m_lastRanks.erase(m_lastRanks.begin() + static_cast<std::ptrdiff_t>(at.block));
		}
		else
		{
			m_lastRanks[at.block] = block.back().rank;
		}
		return pair;
	}

	/** The free pair an insertion reuses (the last in chain order), or null. */
	Pair* lastFree() const { return m_free.empty() ? nullptr : m_free.back(); }

	/** Forgets lastFree, which an insertion has just made used. */
	void takeLastFree() { m_free.pop_back(); }

	/** Records that the chain's head pair has become free; it is first in chain order. */
	void addFreeHead(Pair* head) { m_free.insert(m_free.begin(), head); }

	/**
	 * Prepares the index for its chain to move whole to a larger bucket array. The chain's
	 * first used pair moves into the new bucket's own pair (the other used pairs are
	 * relinked, not moved); movedFirst then names its new place. The free pairs are
	 * dropped, as growing frees them.
	 */
	void beginMove(Pair* first)
	{
		locate(first->hash, first->key, m_moving);
		m_free.clear();
	}

	void movedFirst(Pair* moved) { m_blocks[m_moving.block][m_moving.slot].pair = moved; }

private:
	/** A used pair with its hash and digest as one number, the first thing the order compares. */
	struct Entry
	{
		uint64_t rank;
		Pair* pair;
	};

	typedef std::vector<Entry> Block;

	/** Entries in a block before it splits in two. */
	static const size_t MOST = 128;

	std::vector<Block> m_blocks;
	/** The last rank of each block. */
	std::vector<uint64_t> m_lastRanks;
	std::vector<Pair*> m_free;
	size_t m_size = 0;
	Position m_moving = Position();

	static uint64_t rankOf(uint32_t hash, const Key& key)
	{
		return static_cast<uint64_t>(hash) << 32 | HashtableKeyDigest<Key>()(key);
	}

	/** True when entry orders before the key of the given rank. */
	static bool before(const Entry& entry, uint64_t rank, const Key& key)
	{
		bool result = entry.rank < rank;
		if (entry.rank == rank)
			result = std::less<Key>()(entry.pair->key, key);
		return result;
	}

	static uint64_t rankOfItem(const Entry& entry) { return entry.rank; }
	static uint64_t rankOfItem(uint64_t rank) { return rank; }

	/**
	 * The first of count items sorted by rank whose rank is not below rank. Each step
	 * picks its half without a branch: ranks are as good as random, and a mispredicted
	 * branch at every step would cost more than the step.
	 */
	template <class Item>
	static size_t rankBound(const Item* items, size_t count, uint64_t rank)
	{
		if (count == 0)
			return 0;
		const Item* base = items;
		while (count > 1)
		{
			const size_t half = count / 2;
			base += half & (0 - static_cast<size_t>(rankOfItem(base[half - 1]) < rank));
			count -= half;
		}
		return static_cast<size_t>(base - items) + (rankOfItem(*base) < rank ? 1 : 0);
	}

	/**
	 * The first block whose last rank is not below rank. When the chain has one hash its
	 * digests spread evenly, so the block holding the same share of them is a good guess.
	 */
	size_t blockByRank(uint64_t rank) const
	{
		const uint64_t* ranks = m_lastRanks.data();
		const size_t count = m_lastRanks.size();
		if (count < 8 || (rank >> 32) != (ranks[0] >> 32) || (rank >> 32) != (ranks[count - 1] >> 32))
			return rankBound(ranks, count, rank);
		const size_t guess = static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(rank)) * count) >> 32);
		return rankBoundNear(ranks, count, rank, guess);
	}

	/**
	 * The first entry of block i whose rank is not below rank. Its ranks lie above the
	 * previous block's last and spread evenly when they share a hash: where rank falls
	 * between the two last ranks, which are at hand, is a good guess.
	 */
	size_t slotByRank(size_t i, uint64_t rank) const
	{
		const Block& block = m_blocks[i];
		const uint64_t last = m_lastRanks[i];
		const uint64_t floor = i > 0 ? m_lastRanks[i - 1] : block.front().rank;
		if (block.size() < 8 || rank <= floor || last - floor > UINT32_MAX)
			return rankBound(block.data(), block.size(), rank);
		const double share = static_cast<double>(rank - floor) / static_cast<double>(last - floor);
		const size_t guess = std::min(block.size() - 1, static_cast<size_t>(share * static_cast<double>(block.size())));
		return rankBoundNear(block.data(), block.size(), rank, guess);
	}

	/**
	 * rankBound where the answer is most likely near guess: a window of 16 items around
	 * it, when its ends show that the answer lies inside, else all of them. Ranks only:
	 * a bad guess costs no key comparison.
	 */
	template <class Item>
	static size_t rankBoundNear(const Item* items, size_t count, uint64_t rank, size_t guess)
	{
		const size_t WINDOW = 16;
		const size_t low = guess > WINDOW / 2 ? guess - WINDOW / 2 : 0;
		const size_t high = std::min(count, low + WINDOW);
		if ((low == 0 || rankOfItem(items[low - 1]) < rank) && (high == count || rankOfItem(items[high]) >= rank))
			return low + rankBound(items + low, high - low, rank);
		return rankBound(items, count, rank);
	}

	/** The first block whose last entry does not order before key. */
	size_t blockByKey(uint64_t rank, const Key& key) const
	{
		size_t first = 0;
		size_t count = m_blocks.size();
		while (count > 0)
		{
			const size_t half = count / 2;
			if (before(m_blocks[first + half].back(), rank, key))
			{
				first += half + 1;
				count -= half + 1;
			}
			else
			{
				count = half;
			}
		}
		return first;
	}

	/** The first entry of the block that does not order before key. */
	static size_t keyBound(const Block& block, uint64_t rank, const Key& key)
	{
		return static_cast<size_t>(std::partition_point(block.begin(), block.end(), [&](const Entry& entry) {
			return before(entry, rank, key);
		}) - block.begin());
	}

	/** Position after every entry: the end of the last block. */
	Pair* atEnd(Position& at) const
	{
		at.block = m_blocks.empty() ? 0 : m_blocks.size() - 1;
		at.slot = m_blocks.empty() ? 0 : m_blocks.back().size();
		return nullptr;
	}

	/** True when the entry after at has at's rank too. */
	bool rankShared(const Position& at) const
	{
		const Block& block = m_blocks[at.block];
		if (at.slot + 1 < block.size())
			return block[at.slot + 1].rank == at.rank;
		return at.block + 1 < m_blocks.size() && m_blocks[at.block + 1].front().rank == at.rank;
	}

	void split(size_t i)
	{
		const size_t half = m_blocks[i].size() / 2;
		Block upper(m_blocks[i].begin() + static_cast<std::ptrdiff_t>(half), m_blocks[i].end());
		m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(upper));
		m_lastRanks.insert(m_lastRanks.begin() + static_cast<std::ptrdiff_t>(i), m_blocks[i][half - 1].rank);
		m_blocks[i].resize(half);
	}
};

} // lang

#endif
