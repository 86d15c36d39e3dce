/*
 * Decodes streams of 16-bit values packed with a canonical Huffman code. The stream holds a count
 * byte, that many entries of code length and symbol count, the symbols, a 32-bit bit count and the
 * bits, all little-endian. readTree validates the table, creates the leaves, has assignCodes
 * number them and links them into a tree; decompress then walks that tree bit by bit. The nodes
 * live in m_nodePool and are linked by raw pointers, so the pool must not be resized while a tree
 * is in use.
 */
#include <lang/Huffman16.h>
#include <lang/Debug.h>
#include <io/DataCorruptedException.h>
#include <algorithm>
#include <atomic>
#include <cstdint>

namespace lang
{

// High-water marks of the table and pool sizes, for tuning the diagnostics.
static std::atomic<int> s_maxLevelCounts(0);
static std::atomic<int> s_maxAllocNodes(0);

[[noreturn]] static void corrupted(const char* pattern)
{
	throwError(io::DataCorruptedException(Format(pattern)));
}

[[noreturn]] static void corrupted(const char* pattern, int arg)
{
	throwError(io::DataCorruptedException(Format(pattern, arg)));
}

static void raiseHighWater(std::atomic<int>& mark, int value, const char* message)
{
	int old = mark.load(std::memory_order_relaxed);
	while (value > old)
	{
		// On failure the exchange reloads old, so the loop ends as soon as another thread has
		// stored an equal or larger value.
		if (mark.compare_exchange_weak(old, value, std::memory_order_relaxed))
		{
			Debug::printf(message, value);
			return;
		}
	}
}

static int readU16(const uint8_t* p)
{
	return p[0] | (p[1] << 8);
}

Huffman16::HuffmanNode16::HuffmanNode16() :
	left(nullptr),
	right(nullptr),
	parent(nullptr),
	symbol(-1),
	code(-1),
	level(0),
	height(0),
	sortKey(0)
{
}

Huffman16::Huffman16() :
	m_root(nullptr),
	m_poolUsed(0)
{
}

Huffman16::~Huffman16()
{
}

Huffman16::HuffmanNode16* Huffman16::allocNode()
{
	if (m_poolUsed >= m_nodePool.size())
		corrupted("Huffman16 node pool exhausted");
	return &m_nodePool[m_poolUsed++];
}

int Huffman16::readTree(const void* data, int size)
{
	const uint8_t* in = static_cast<const uint8_t*>(data);

	m_root = nullptr;
	m_leaves.clear();
	m_levelCounts.clear();
	m_nodePool.clear();
	m_poolUsed = 0;

	if (size < 1)
		corrupted("Huffman16 stream truncated");
	const int entries = in[0];
	if (1 + 3 * entries > size)
		corrupted("Huffman16 stream truncated");

	// Check the whole table before anything is sized by it.
	bool seen[256] = {};
	uint64_t kraft = 0;
	int total = 0;
	for (int i = 0; i < entries; ++i)
	{
		const uint8_t* entry = in + 1 + 3 * i;
		const int length = entry[0];
		const int count = readU16(entry + 1);
		if (length > MAX_CODE_LENGTH)
			corrupted("Huffman16 code length {0} is over 32", length);
		if (seen[length])
			corrupted("Huffman16 code length {0} listed twice", length);
		seen[length] = true;
		total += count;
		if (total > MAX_SYMBOLS)
			corrupted("Huffman16 table holds more than 65536 symbols");
		// Each code of length L takes 2^(32-L) of the 2^32 code space; a lone
		// symbol of length 0 takes all of it.
		kraft += static_cast<uint64_t>(count) << (MAX_CODE_LENGTH - length);
	}
	// Lengths 1, 2 and 2 add up to 2^31 + 2^30 + 2^30 = 2^32 and pass. An empty table is let
	// through; any data bit after it then selects a missing branch.
	if (total > 0 && kraft != (uint64_t(1) << MAX_CODE_LENGTH))
		corrupted("Huffman16 code table is not a complete prefix code");
	const int consumed = 1 + 3 * entries + 2 * total;
	if (consumed > size)
		corrupted("Huffman16 stream truncated");

	for (int i = 0; i < entries; ++i)
	{
		const uint8_t* entry = in + 1 + 3 * i;
		const int length = entry[0];
		if (m_levelCounts.size() < length + 1)
			m_levelCounts.resize(length + 1, 0);
		m_levelCounts[length] = readU16(entry + 1);
	}
	raiseHighWater(s_maxLevelCounts, m_levelCounts.size(), "maxlevelcounts = %d\n");

	// Twice the smallest power of two that holds every leaf: room for the
	// leaves, the root and the inner nodes of any complete tree.
	int poolSize = 2;
	if (total >= 2)
	{
		int v = 1;
		while (2 * v < total)
			v *= 2;
		// Five leaves give v = 4 and 16 nodes; a complete tree of five leaves uses 9.
		poolSize = 4 * v;
	}
	m_nodePool.resize(poolSize);
	for (int i = 0; i < poolSize; ++i)
		m_nodePool[i] = HuffmanNode16();
	raiseHighWater(s_maxAllocNodes, poolSize, "maxallocnodes = %d\n");
	if (m_leaves.capacity() < total)
		m_leaves.setNewCapacity(total);

	// The symbols are stored by increasing code length, whatever order the table entries had.
	const uint8_t* symbols = in + 1 + 3 * entries;
	for (int length = 0; length < m_levelCounts.size(); ++length)
	{
		const int count = m_levelCounts[length];
		// The slot now holds the index of this length's first leaf; assignCodes later refills the
		// array with counts.
		m_levelCounts[length] = m_leaves.size();
		for (int i = 0; i < count; ++i)
		{
			HuffmanNode16* leaf = allocNode();
			leaf->level = length;
			leaf->symbol = readU16(symbols);
			symbols += 2;
			m_leaves.add(leaf);
		}
	}

	assignCodes(m_leaves);

	m_root = allocNode();
	m_root->level = -1;
	// A lone symbol of length 0 would consume no bits, so it is hung one level down on the left:
	// each 0 bit yields the symbol and a 1 bit is an error.
	if (m_leaves.size() > 0 && m_leaves[0]->level == 0)
	{
		HuffmanNode16* leaf = m_leaves[0];
		m_root->left = leaf;
		leaf->level = 1;
		leaf->parent = m_root;
	}
	else
	{
		for (HuffmanNode16* leaf : m_leaves)
		{
			HuffmanNode16* node = m_root;
			const int length = leaf->level;
			for (int j = 0; j < length; ++j)
			{
				// Codes are stored bit-reversed, so bit 0 picks the first branch below the root,
				// matching the decoder, which reads low bits first.
				HuffmanNode16*& child = ((static_cast<uint32_t>(leaf->code) >> j) & 1u) ? node->right : node->left;
				const bool last = j == length - 1;
				if (child)
				{
					// A complete canonical code never meets a leaf on its way down.
					if (last || child->symbol != -1)
						corrupted("Huffman16 code table is not a complete prefix code");
				}
				else if (last)
				{
					child = leaf;
				}
				else
				{
					child = allocNode();
					child->level = -1;
				}
				node = child;
			}
		}
	}

	m_root->height = 1 + std::max(getDepth(m_root->left), getDepth(m_root->right));
	m_root->level = 0;
	for (HuffmanNode16* child : {m_root->left, m_root->right})
		if (child)
		{
			child->parent = m_root;
			updateDepth(child, 1);
		}

	return consumed;
}

int Huffman16::decompress(const void* data, int size, unsigned short* dst, int capacity)
{
	const int start = readTree(data, size);
	const uint8_t* in = static_cast<const uint8_t*>(data);
	if (size - start < 4)
		corrupted("Huffman16 stream truncated");
	const int32_t bitCount = static_cast<int32_t>(
		static_cast<uint32_t>(in[start]) | (static_cast<uint32_t>(in[start + 1]) << 8) |
		(static_cast<uint32_t>(in[start + 2]) << 16) | (static_cast<uint32_t>(in[start + 3]) << 24));
	if (bitCount < 1)
		return 0;
	// Widened so that adding 7 cannot overflow; 9 bits need 2 bytes.
	const int64_t byteCount = (static_cast<int64_t>(bitCount) + 7) / 8;
	if (byteCount > size - start - 4)
		corrupted("Huffman16 stream truncated");

	const uint8_t* bits = in + start + 4;
	const HuffmanNode16* const root = m_root;
	const HuffmanNode16* node = root;
	int written = 0;
	for (int32_t i = 0; i < bitCount; ++i)
	{
		// Bit 10 is bit 2 of byte 1.
		node = ((bits[i >> 3] >> (i & 7)) & 1) ? node->right : node->left;
		if (!node)
			corrupted("Huffman16 bits select a missing branch");
		if (node->symbol != -1)
		{
			if (written >= capacity)
				corrupted("Huffman16 stream decodes to more than {0} values", capacity);
			dst[written++] = static_cast<unsigned short>(node->symbol);
			node = root;
		}
	}
	return written;
}

void Huffman16::assignCodes(Array<HuffmanNode16*>& leaves)
{
	// The key ranks by length, then by symbol: level 3 with symbol 5 gives 196613. Levels stop at
	// 32, so it fits an int.
	for (HuffmanNode16* leaf : leaves)
		leaf->sortKey = leaf->level * 65536 + leaf->symbol;
	std::sort(leaves.begin(), leaves.end(), HuffmanNodeSorter16());

	getLevelCounts(leaves, m_levelCounts);

	// Lengths are at most 32, so the running code fits 32 unsigned bits.
	uint32_t code = 0;
	for (int i = 0; i < leaves.size(); ++i)
	{
		HuffmanNode16* leaf = leaves[i];
		if (i > 0)
		{
			// Each code is the previous one plus one, extended with zeros when the length grows.
			// Lengths 1, 2 and 2 give 0, 10 and 11 in binary.
			++code;
			const int shift = leaf->level - leaves[i - 1]->level;
			// Shifting a 32-bit value by 32 is undefined, hence the separate case.
			if (shift > 0)
				code = shift >= 32 ? 0 : code << shift;
		}
		// Mirrors the code within its length, so binary 10 is stored as 01.
		uint32_t reversed = 0;
		for (int b = 0; b < leaf->level; ++b)
			reversed |= ((code >> b) & 1u) << (leaf->level - 1 - b);
		leaf->code = static_cast<int>(reversed);
	}
}

int Huffman16::getLevelCounts(const Array<HuffmanNode16*>& leaves, Array<int>& counts)
{
	counts.clear();
	int distinct = 0;
	for (const HuffmanNode16* leaf : leaves)
	{
		if (counts.size() < leaf->level + 1)
			counts.resize(leaf->level + 1, 0);
		if (counts[leaf->level]++ == 0)
			++distinct;
	}
	return distinct;
}

int Huffman16::getDepth(const HuffmanNode16* node)
{
	if (!node)
		return 0;
	// Relies on the stored heights of the children, so these must be current.
	return 1 + std::max(node->left ? node->left->height : 0, node->right ? node->right->height : 0);
}

// Levels are set on the way down and heights on the way back up, because getDepth reads the
// children's heights. The recursion is at most as deep as the longest code, 32 levels.
void Huffman16::updateDepth(HuffmanNode16* node, int level)
{
	node->level = level;
	for (HuffmanNode16* child : {node->left, node->right})
		if (child)
		{
			child->parent = node;
			updateDepth(child, level + 1);
		}
	node->height = getDepth(node);
}

} // lang
