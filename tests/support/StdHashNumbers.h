#ifndef TESTSUPPORT_STDHASHNUMBERS_H
#define TESTSUPPORT_STDHASHNUMBERS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace testsupport
{

/**
 * The double whose std::hash is hash, for libstdc++'s hash of a double: its
 * eight bytes through _Hash_bytes (MurmurHash2 64A) with the seed 0xc70f6907.
 * Each step of that is a bijection of 64-bit words (a multiplication by an odd
 * number, an exclusive or with a constant, one with the word shifted right by
 * 47), so each is undone in turn. A result of -0 or 0 hashes to 0 instead.
 */
inline double doubleOfStdHash(uint64_t hash)
{
	const uint64_t mul = 0xc6a4a7935bd1e995ull;
	// Newton's iteration for the inverse modulo 2^64: an odd number is its own
	// inverse to three bits, and each step doubles the bits that are right.
	uint64_t inverse = mul;
	for (int i = 0; i < 5; ++i)
		inverse *= 2 - mul * inverse;
	const auto unmix = [](uint64_t v) { return v ^ (v >> 47); };
	const uint64_t start = 0xc70f6907ull ^ (8 * mul);
	const uint64_t mixed = unmix(unmix(hash) * inverse) * inverse;
	const uint64_t word = unmix((mixed ^ start) * inverse) * inverse;
	double value;
	std::memcpy(&value, &word, sizeof(value));
	return value;
}

/** The bucket counts a std::unordered_set<double> passes through while count numbers go in. */
inline std::vector<size_t> stdBucketCounts(int count)
{
	std::unordered_set<double> set;
	std::vector<size_t> counts;
	for (int i = 0; i < count; ++i)
	{
		set.insert(i + 0.5);
		if (counts.empty() || counts.back() != set.bucket_count())
			counts.push_back(set.bucket_count());
	}
	return counts;
}

/** Numbers as games keep them (times, scores, positions): from 1 to 2^40, with all 52 bits after the point. */
inline bool ordinaryNumber(double value)
{
	return value >= 1 && value < 0x1p40;
}

/**
 * count different ordinary numbers whose std::hash values are multiples of the
 * last bucket counts a std::unordered_set<double> passes through while count
 * numbers go in, of as many of them as leave the hash room for count numbers
 * (two or three): once a set of them has grown to the first of those, all its
 * numbers lie in bucket 0, and each one more is compared with all of them.
 */
inline std::vector<double> numbersOfOneStdBucket(int count)
{
	const std::vector<size_t> buckets = stdBucketCounts(count);
	// One hash in about a hundred gives an ordinary number: room for twice that.
	const uint64_t room = std::numeric_limits<uint64_t>::max() / (256 * static_cast<uint64_t>(count));
	uint64_t step = 1;
	for (auto b = buckets.rbegin(); b != buckets.rend() && step <= room / *b; ++b)
		step *= *b;
	std::vector<double> numbers;
	const uint64_t last = std::numeric_limits<uint64_t>::max() / step;
	for (uint64_t k = 1; static_cast<int>(numbers.size()) < count && k <= last; ++k)
	{
		const double value = doubleOfStdHash(k * step);
		if (ordinaryNumber(value))
			numbers.push_back(value);
	}
	return numbers;
}

/** count random ordinary numbers, of the same spread of sizes and digits as numbersOfOneStdBucket. */
inline std::vector<double> randomOrdinaryNumbers(int count)
{
	std::mt19937_64 random(20240611);
	std::vector<double> numbers;
	while (static_cast<int>(numbers.size()) < count)
	{
		const uint64_t exponent = 1023 + random() % 40;
		const uint64_t word = exponent << 52 | (random() & ((uint64_t(1) << 52) - 1));
		double value;
		std::memcpy(&value, &word, sizeof(value));
		numbers.push_back(value);
	}
	return numbers;
}

/** A Lua list constructor of the numbers, each exactly. */
inline std::string luaList(const std::vector<double>& numbers)
{
	std::string text = "{";
	char number[40];
	for (double value : numbers)
	{
		snprintf(number, sizeof(number), "%.17g,", value);
		text += number;
	}
	return text + "}";
}

} // testsupport

#endif
