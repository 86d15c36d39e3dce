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
 * A table is counted at the size it is made with. All the work is in proportion
 * to the keys counted (with sorting), never to what values they hold.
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
	 * Told of every key counted, so that the caller can stop a long count with
	 * a Lua error (its budget spent); the model keeps nothing on the stack
	 * that such an error would leave behind.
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

	/** The comparisons of the chains of the sorted slots. */
	static unsigned long long sortedProbes(std::vector<unsigned>& slots);
};

#endif
