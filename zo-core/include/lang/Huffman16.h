#ifndef LANG_HUFFMAN16_H
#define LANG_HUFFMAN16_H

#include <lang/Array.h>

namespace lang
{

/**
 * Decoder of the Huffman16 stream: canonical Huffman codes of unsigned 16-bit
 * values, the code table (code lengths with their symbols) in front of the bits.
 *
 * The input comes from data files, so every read stays inside the given size and
 * anything outside the format (truncated data, a table that is not a complete
 * prefix code, lengths over 32, more than 65536 symbols, bits that select a
 * missing branch, more values than the destination holds) raises
 * io::DataCorruptedException.
 */
class Huffman16
{
public:
	class HuffmanNode16
	{
	public:
		HuffmanNode16* left;
		HuffmanNode16* right;
		HuffmanNode16* parent;
		/** Decoded value of a leaf; -1 for an inner node. */
		int symbol;
		/** A leaf's canonical code with its bits reversed over the code length. */
		int code;
		/** Code length while reading; distance from the root once the tree is complete. */
		int level;
		int height;
		int sortKey;

		HuffmanNode16();
	};

	/** Leaves by ascending code length, then by ascending symbol. */
	class HuffmanNodeSorter16
	{
	public:
		bool operator()(const HuffmanNode16* a, const HuffmanNode16* b) const { return a->sortKey < b->sortKey; }
	};

	Huffman16();
	~Huffman16();

	/**
	 * Replaces the tree with the one described at data (size bytes available).
	 * @return Bytes consumed: the offset of the bit count.
	 */
	int readTree(const void* data, int size);

	/**
	 * Reads the tree, then decodes the bits that follow it into dst, which has
	 * room for capacity values.
	 * @return Number of values written.
	 */
	int decompress(const void* data, int size, unsigned short* dst, int capacity);

	void assignCodes(Array<HuffmanNode16*>& leaves);

	/** Counts leaves per code length into counts; returns the number of distinct lengths. */
	static int getLevelCounts(const Array<HuffmanNode16*>& leaves, Array<int>& counts);

	static int getDepth(const HuffmanNode16* node);

	void updateDepth(HuffmanNode16* node, int level);

	/** Longest code length the decoder takes. */
	enum { MAX_CODE_LENGTH = 32 };
	/** Most symbols one table may list. */
	enum { MAX_SYMBOLS = 65536 };
	/**
	 * Most values one byte of a stream can decode to: every code, even a lone
	 * symbol's, takes at least one bit (the tree in front only lowers it further).
	 */
	enum { MOST_VALUES_PER_BYTE = 8 };

private:
	Array<HuffmanNode16*> m_leaves;
	HuffmanNode16* m_root;
	Array<int> m_levelCounts;
	Array<HuffmanNode16> m_nodePool;
	int m_poolUsed;

	HuffmanNode16* allocNode();

	Huffman16(const Huffman16&) = delete;
	Huffman16& operator=(const Huffman16&) = delete;
};

} // lang

#endif
