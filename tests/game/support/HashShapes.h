#ifndef GAMETEST_HASHSHAPES_H
#define GAMETEST_HASHSHAPES_H

#include <LuaHashChains.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gametest
{

/**
 * Lua statements that fill a table t with keys of one shape, as games keep them
 * or as data made to share Lua 5.1's hash chains. They use nothing but
 * arithmetic and string methods, so they run in the checked interpreter too.
 */
struct HashShape
{
	const char* what;
	std::string fill;
};

/** Keys start, start + step, ... (count of them), each holding its index. */
inline std::string steppedKeys(const std::string& start, const std::string& step, int count)
{
	return "for i = 0, " + std::to_string(count - 1) + " do t[" + start + " + i * " + step + "] = i end\n";
}

/**
 * Table text of name = {[b + i * s] = i, ...} for i < count in one constructor,
 * which makes the table with room for them all at once; first, when not empty,
 * goes into the constructor before them.
 */
inline std::string constructorKeys(const char* name, const std::string& b, const std::string& s, int count,
	const std::string& first = "")
{
	std::string text = "local b, s = " + b + ", " + s + "\n" + name + " = {" + first;
	for (int i = 0; i < count; ++i)
		text += "[b + " + std::to_string(i) + " * s] = " + std::to_string(i) + ",\n";
	return text + "}\n";
}

/** The entries [from] = 1, ... [to] = 1 of a constructor. */
inline std::string runOfKeys(int from, int to)
{
	std::string text;
	for (int i = from; i <= to; ++i)
		text += "[" + std::to_string(i) + "] = 1,";
	return text + "\n";
}

/** Pseudo-random keys (Park and Miller's generator, exact in doubles) of the form expression(x). */
inline std::string randomKeys(const std::string& expression, int count)
{
	return "local x = 12345 for i = 1, " + std::to_string(count) +
		" do x = x * 16807 % 2147483647 t[" + expression + "] = i end\n";
}

/**
 * count distinct strings of length letters, in letters only, whose Lua 5.1
 * hashes differ but agree in their low bits: one bucket of a string table, or
 * one chain of a table, of up to 2^bits slots. The first letter, which the hash
 * takes last, is solved for; the rest are drawn from a fixed sequence.
 */
inline std::vector<std::string> stringsOfOneBucket(int count, int length, unsigned bits)
{
	const unsigned mask = (1u << bits) - 1;
	const unsigned target = 0x5a5a5u & mask;
	const char* const letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
	std::vector<std::string> found;
	std::vector<unsigned> hashes;
	uint64_t seed = 88172645463325252ull;
	std::string s(static_cast<size_t>(length), 'a');
	while (static_cast<int>(found.size()) < count)
	{
		for (int i = 2; i < length; ++i)
		{
			seed ^= seed << 13;
			seed ^= seed >> 7;
			seed ^= seed << 17;
			s[static_cast<size_t>(i)] = letters[seed % 52];
		}
		// The hash of the last length - 2 letters, then each second letter.
		unsigned tail = static_cast<unsigned>(length);
		for (int i = length; i >= 3; --i)
			tail ^= (tail << 5) + (tail >> 2) + static_cast<unsigned char>(s[static_cast<size_t>(i - 1)]);
		for (int second = 0; second < 52; ++second)
		{
			const unsigned h = tail ^ ((tail << 5) + (tail >> 2) + static_cast<unsigned char>(letters[second]));
			// The last step adds the first letter under the mask: solve for it.
			const unsigned first = ((target ^ h) - (h << 5) - (h >> 2)) & mask;
			if (first > 255 || !((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')))
				continue;
			s[0] = static_cast<char>(first);
			s[1] = letters[second];
			found.push_back(s);
			break;
		}
	}
	return found;
}

/** Lua text of a list of strings, t[1] = '...', ..., one per line. */
inline std::string stringList(const std::vector<std::string>& strings)
{
	std::string text;
	for (size_t i = 0; i < strings.size(); ++i)
		text += "t[" + std::to_string(i + 1) + "] = '" + strings[i] + "'\n";
	return text;
}

} // namespace gametest

#endif
