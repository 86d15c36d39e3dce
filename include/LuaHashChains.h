#ifndef LUAHASHCHAINS_H
#define LUAHASHCHAINS_H

#include <cstddef>
#include <vector>

struct lua_State;

/**
 * A model of where Lua 5.1 puts keys and strings (ltable.c, lstring.c), to
 * foresee the key comparisons that tables and strings of outside data can cost
 * once the scripts have them: a chain of n keys (or a string-table bucket of n
 * strings) costs 1 + 2 + ... + n comparisons to walk, to rebuild when the table
 * is resized, or to copy key by key.
 *
 * A table's hash part can take any size: smaller than the one it was made with
 * when the scripts delete keys or a resize moves whole numbers to the array
 * part, larger when they add keys. So every size of 2^b slots is counted, up to
 * Lua's largest. At a size smaller than the table, any as many of its keys as
 * fit may be the live ones (the order of a copy key by key follows the slots,
 * which the data chose), so the worst of them is counted: the longest chains
 * first. A string's slot is its hash masked by the size, so strings' chains
 * merge as a table shrinks and split as it grows; a number's slot is its hash
 * modulo the size minus one (an odd number), so numbers spread at one size can
 * share one chain at any other.
 *
 * A table of 2^b slots holds more than 2^(b-1) entries, and walking them costs
 * at least one comparison each: chains that cost up to PROBES_PER_ENTRY per
 * entry of that size are a few times linear and count as nothing. What the
 * model reports is the rest, at each table's worst size, and the same for the
 * interpreter's string table at the sizes it has with the strings alive.
 *
 * All the work is in proportion to the keys and strings counted, whatever
 * values they hold: a few dozen passes over them at most.
 */
class LuaHashChains
{
public:
	enum
	{
		/** Lua 5.1's largest table: 2^MAX_BITS slots in its hash part. */
		MAX_BITS = 26,
		/** Lua 5.1's smallest string table: 2^STRING_TABLE_MIN_BITS buckets. */
		STRING_TABLE_MIN_BITS = 5,
		/**
		 * Comparisons per entry that cost nothing: ordinary keys (timestamps,
		 * ids, random numbers) average one or two at every size, and a table
		 * of fewer keys than this cannot cost more at any size, so it is not
		 * counted at all.
		 */
		PROBES_PER_ENTRY = 8
	};

	/**
	 * Told of the keys counted, at least once in every 64, so that the caller
	 * can stop a long count with a Lua error (its budget spent).
	 */
	class Pace
	{
	public:
		virtual void step(lua_State* lua) = 0;

	protected:
		~Pace() = default;
	};

	/** Lua 5.1's hash of a number (ltable.c, hashnum): its two 32-bit words summed; 0 for both zeros. */
	static unsigned numberHash(double n);

	/** Lua 5.1's hash of a string (luaS_newlstr). */
	static unsigned stringHash(const char* text, size_t length);

	/** Comparisons to find each key of a chain of n once. */
	static unsigned long long chainProbes(unsigned long long n);

	/**
	 * Counts the table at index, made with the keys 1..array in its array part
	 * and hash other entries (arrays spread their keys at every size).
	 */
	void addTable(lua_State* lua, int index, int array, int hash, Pace& pace);

	/** Counts the string at index; call once per distinct string. */
	void addString(lua_State* lua, int index);

	/**
	 * The comparisons beyond PROBES_PER_ENTRY an entry that the tables counted
	 * so far cost at their worst sizes, summed, and the strings' at the string
	 * table's worst size.
	 */
	unsigned long long excessProbes(lua_State* lua, Pace& pace);

private:
	unsigned long long m_tableExcess = 0;
	/** The hashes of one table's keys: numbers (taken modulo), the others (masked). */
	std::vector<unsigned> m_numbers;
	std::vector<unsigned> m_masked;
	/** Each distinct string's hash. */
	std::vector<unsigned> m_strings;
	/**
	 * Scratch of the counts, kept here so that the many tables of one check
	 * reuse their storage instead of allocating it again for each.
	 */
	std::vector<unsigned> m_slots;
	std::vector<unsigned> m_sorted;
	std::vector<unsigned> m_lengths;

	/**
	 * The worst excess of the keys at the sizes from 2^minBits to 2^maxBits:
	 * numbers (taken modulo) and masked (the other keys' hashes).
	 */
	unsigned long long worstExcess(const std::vector<unsigned>& numbers, const std::vector<unsigned>& masked,
		unsigned minBits, unsigned maxBits, lua_State* lua, Pace& pace);

	/** What the worst min(keys, 2^bits) of those keys cost at 2^bits slots. */
	unsigned long long worstProbes(const std::vector<unsigned>& numbers, const std::vector<unsigned>& masked,
		unsigned bits, lua_State* lua, Pace& pace);

	/** Sorts m_slots, whose values are below 2^bits: by digits when they are many. */
	void sortSlots(unsigned bits, lua_State* lua, Pace& pace);
};

#endif
