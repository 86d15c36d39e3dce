#ifndef LUAHASHCHAINS_H
#define LUAHASHCHAINS_H

#include <cstddef>
#include <vector>

struct lua_State;

/**
 * A model of where Lua 5.1 puts keys and strings (ltable.c, lstring.c), to
 * foresee the key comparisons that tables and strings of outside data will
 * cost: a chain of n keys (or of n strings of one hash) costs 1 + 2 + ... + n
 * to look each of them up once.
 *
 * A table is counted at the size it is made with and at every larger size it
 * reaches when the scripts add to it, up to Lua's largest. Strings' chains only
 * split as a table grows (a string's slot is its hash masked by the size), but
 * a number's slot is taken modulo the size minus one, an odd number, so number
 * keys spread at one size can share a chain at the next: those are counted at
 * every size. All the work is in proportion to the keys counted, never to
 * what values they hold.
 */
class LuaHashChains
{
public:
	enum
	{
		/** Lua 5.1's largest table: 2^MAX_BITS slots in its hash part. */
		MAX_BITS = 26
	};

	/**
	 * Told of the keys counted, at least once in every 64, so that the caller
	 * can stop a long count with a Lua error (its budget spent); the model
	 * keeps nothing on the stack that such an error would leave behind.
	 */
	class Pace
	{
	public:
		virtual void step(lua_State* lua) = 0;

	protected:
		~Pace() = default;
	};

	/** Lua 5.1's hash of a string (luaS_newlstr). */
	static unsigned stringHash(const char* text, size_t length);

	/** Where the key at index starts its chain among size (a power of two) slots; other keys spread evenly. */
	static unsigned mainPosition(lua_State* lua, int index, unsigned size, unsigned other);

	/** Comparisons to find each key of a chain of n once. */
	static unsigned long long chainProbes(unsigned long long n);

	/**
	 * Counts the table at index, made with the keys 1..array in its array part and
	 * hash other entries: the comparisons of its chains at the worst size it can reach.
	 */
	void addTable(lua_State* lua, int index, int array, int hash, Pace& pace);

	/** Counts the string at index, once per distinct string. */
	void addString(lua_State* lua, int index);

	/** What the tables and strings counted so far cost. */
	unsigned long long probes();

private:
	unsigned long long m_tableProbes = 0;
	/** Scratch of addTable, kept here as a Lua error does not unwind the stack. */
	std::vector<unsigned> m_chains;
	std::vector<unsigned> m_numbers;
	std::vector<unsigned> m_positions;
	/** Each distinct string's hash. */
	std::vector<unsigned> m_stringHashes;
	std::vector<unsigned> m_sorted;

	/** The comparisons of the chains of slots, which it sorts (m_sorted its scratch). */
	unsigned long long sortedProbes(std::vector<unsigned>& slots);
};

#endif
