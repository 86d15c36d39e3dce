#ifndef LUATEST_HASHSHAPES_H
#define LUATEST_HASHSHAPES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace luatest
{

/**
 * Keys and strings made to share the hash chains of Lua 5.1's stock hashes,
 * which are fixed and public: a number placed by its two 32-bit words summed,
 * modulo the slot count minus one; a string by a sample of its bytes. Each
 * shape fills the global table t; the random shape of each is the same count
 * of keys of the same kind and size, drawn at random.
 */
struct HashShape
{
	const char* what;
	/** Lua text that fills t. */
	std::string fill;
	/** The same count of random keys of the same kind. */
	std::string random;
	/** The keys are strings: the string table's buckets count too. */
	bool strings;
	/** Made against the stock hashes; the others are made against the keyed hashes' blocks of whole numbers. */
	bool stock = true;
};

/** Lua 5.1's stock hash of a string (lstring.c). */
inline unsigned stockStringHash(const char* text, size_t length)
{
	unsigned h = static_cast<unsigned>(length);
	const size_t step = (length >> 5) + 1;
	for (size_t l1 = length; l1 >= step; l1 -= step)
		h = h ^ ((h << 5) + (h >> 2) + static_cast<unsigned char>(text[l1 - 1]));
	return h;
}

/** Lua 5.1's stock hash of a number (ltable.c): its two words summed; 0 for both zeros. */
inline unsigned stockNumberHash(double n)
{
	if (n == 0)
		return 0;
	unsigned words[2];
	static_assert(sizeof(words) == sizeof(n), "a double is two words");
	__builtin_memcpy(words, &n, sizeof(words));
	return words[0] + words[1];
}

/**
 * count strings of length bytes that differ only in bytes the stock hash skips
 * (it samples every (length / 32 + 1)th byte from the last): all of one hash.
 */
inline std::vector<std::string> stringsOfOneHash(int count, int length)
{
	const size_t step = (static_cast<size_t>(length) >> 5) + 1;
	std::vector<std::string> found;
	std::string s(static_cast<size_t>(length), 'a');
	// The bytes just after sampled ones, counted from the end, are skipped.
	std::vector<size_t> skipped;
	for (size_t at = static_cast<size_t>(length) - 1; skipped.size() < 5 && at >= step; at -= step)
		skipped.push_back(at - 1);
	for (int i = 0; i < count; ++i)
	{
		int n = i;
		for (const size_t at : skipped)
		{
			s[at] = static_cast<char>('a' + n % 26);
			n /= 26;
		}
		found.push_back(s);
	}
	return found;
}

/**
 * count distinct strings of length letters, in letters only, whose stock
 * hashes, with suffix appended (up to 31 bytes in all, all of which the hash
 * takes), differ but agree in their low bits: one bucket of a string table, or
 * one chain of a table, of up to 2^bits slots. The first letter, which the hash
 * takes last, is solved for; the rest are drawn from a fixed sequence.
 */
inline std::vector<std::string> stringsOfOneBucket(int count, int length, unsigned bits, const std::string& suffix = "")
{
	const unsigned mask = (1u << bits) - 1;
	const unsigned target = 0x5a5a5u & mask;
	const char* const letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
	std::vector<std::string> found;
	uint64_t seed = 88172645463325252ull;
	std::string s(static_cast<size_t>(length), 'a');
	const size_t total = static_cast<size_t>(length) + suffix.size();
	while (static_cast<int>(found.size()) < count)
	{
		for (int i = 2; i < length; ++i)
		{
			seed ^= seed << 13;
			seed ^= seed >> 7;
			seed ^= seed << 17;
			s[static_cast<size_t>(i)] = letters[seed % 52];
		}
		// The hash of all but the first two letters, from the last byte back.
		const std::string whole = s + suffix;
		unsigned tail = static_cast<unsigned>(total);
		for (size_t i = total; i >= 3; --i)
			tail ^= (tail << 5) + (tail >> 2) + static_cast<unsigned char>(whole[i - 1]);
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

/** count strings of length random letters. */
inline std::vector<std::string> randomStrings(int count, int length)
{
	const char* const letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
	uint64_t seed = 0x9e3779b97f4a7c15ull;
	std::vector<std::string> found;
	std::string s(static_cast<size_t>(length), 'a');
	for (int i = 0; i < count; ++i)
	{
		for (char& c : s)
		{
			seed ^= seed << 13;
			seed ^= seed >> 7;
			seed ^= seed << 17;
			c = letters[seed % 52];
		}
		found.push_back(s);
	}
	return found;
}

/** Lua text that keys t by each string, and (when a suffix is given) by each string with it appended by the script. */
inline std::string stringKeys(const std::vector<std::string>& strings, const char* suffix = "")
{
	std::string text = "local t = t\n";
	for (size_t i = 0; i < strings.size(); ++i)
	{
		const std::string quoted = "'" + strings[i] + "'";
		text += *suffix ? "t[" + quoted + " .. '" + suffix + "'] = " + std::to_string(i) + "\n"
						: "t[" + quoted + "] = " + std::to_string(i) + "\n";
	}
	return text;
}

/** Number keys expression(x) for count pseudo-random x (Park and Miller's generator, exact in doubles). */
inline std::string randomNumberKeys(const std::string& expression, int count)
{
	return "local x = 12345 for i = 1, " + std::to_string(count) +
		" do x = x * 16807 % 2147483647 t[" + expression + "] = i end\n";
}

/** The shapes the stock hashes crowd into one chain or one bucket, beside their random twins. */
inline std::vector<HashShape> hashShapes()
{
	const int n = 32768;
	const std::string count = std::to_string(n);
	const std::string randomNumbers = randomNumberKeys("2^52 + x", n);
	return {
		{"numbers of one chain at 2^16 slots", "for i = 0, 65535 do t[2^52 + i * 65535] = i end\n",
			randomNumberKeys("2^52 + x", 65536), false},
		// Spread in the table made for them with as many fillers, one chain once it is emptied of them.
		{"numbers of one chain after deletions",
			"for i = 1, " + count + " do t[i + 0.5] = true end\n"
			"local n = 0\n"
			"for e = -600, 600 do\n"
			"  local k = (0 - ((e + 1023) * 1048576) % 32767) % 32767\n"
			"  while k < 1048576 and n < " + count + " do t[(1048576 + k) * 2 ^ (e - 20)] = e n = n + 1 k = k + 32767 end\n"
			"end\n"
			"for i = 1, " + count + " do t[i + 0.5] = nil end\n",
			"for i = 1, " + count + " do t[i + 0.5] = true end\n" + randomNumbers +
				"for i = 1, " + count + " do t[i + 0.5] = nil end\n",
			false},
		// Whole numbers that a resize moves to the array part, leaving the chain in a small hash part.
		{"numbers of one chain beside keys that go to the array part",
			"for i = 2, 98305 do t[i] = true end for i = 0, " + count + " - 1 do t[2^52 + i * 65535] = i end t[1] = true\n",
			"for i = 2, 98305 do t[i] = true end " + randomNumbers + " t[1] = true\n", false},
		{"40-byte strings of one stock hash", stringKeys(stringsOfOneHash(n, 40)), stringKeys(randomStrings(n, 40)),
			true},
		{"1,000-byte strings equal where the stock hash samples", stringKeys(stringsOfOneHash(8192, 1000)),
			stringKeys(randomStrings(8192, 1000)), true},
		{"strings of one string-table bucket", stringKeys(stringsOfOneBucket(16384, 12, 17)),
			stringKeys(randomStrings(16384, 12)), true},
		// A number's place keeps its whole part's place in a block of 64: data may
		// choose the block and the place, never where the block or a fraction lands.
		{"fractions of one whole number", "for i = 1, " + count + " do t[1000 + i / " + count + "] = i end\n",
			randomNumberKeys("1000 + x / 2147483647", n), false, false},
		{"one whole number a block, each at its first place", "for i = 0, " + count + " - 1 do t[i * 64] = i end\n",
			randomNumberKeys("x", n), false, false},
		// Negative numbers whose fractions the interpreter must not round: each beside
		// positive random ones of its magnitude, which no rounding touches. A hash
		// that drops fractions this small drops the twin's as well: the rows are
		// judged against a bound of their own too.
		{"negative numbers nearer zero than 2^-54", "for i = 1, " + count + " do t[-i * 1e-300] = i end\n",
			randomNumberKeys("x * 1e-300", n), false, false},
		{"negative subnormal numbers", "for i = 1, " + count + " do t[-i * 2^-1074] = i end\n",
			randomNumberKeys("x * 2^-1074", n), false, false},
		{"negative fractions of a thousand magnitudes",
			"for i = 1, " + count + " do t[-i * 2^-(20 + i % 1000)] = i end\n",
			randomNumberKeys("x * 2^-(20 + i % 1000)", n), false, false},
		{"negative fractions in (-0.5, 0) a step of 2^-56 apart",
			"for i = 1, " + count + " do t[-(1/16 + i * 2^-56)] = i end\n",
			randomNumberKeys("1/16 + x * 2^-56", n), false, false},
		{"names the scripts derive from names of one bucket",
			stringKeys(stringsOfOneBucket(16384, 12, 17, "_shadow"), "_shadow"),
			stringKeys(randomStrings(16384, 12), "_shadow"), true},
	};
}

} // namespace luatest

#endif
