/*
 * Checks how an identifier is hashed into text and how a machine id becomes an identifier
 * particular to the application. Fixed inputs are compared with pinned strings, so a change to any
 * step or to the symbol table shows up as a different text. The last test runs both steps on
 * whatever id the present machine has, and so checks only lengths and agreement.
 */
#include <pf/DeviceID.h>
#include <pf/DeviceIDImpl.h>
#include <gtest/gtest.h>
#include <cctype>
#include <map>
#include <string>

using pf::DeviceIDImpl;

// The expected strings were computed independently, with Python's hashlib and hmac
// following the same steps, and are pinned here.

TEST(DeviceIDTest, DigestIsPaddedToWholeGroupsOfThreeBytes)
{
	const struct
	{
		std::string identifier;
		const char* hash;
	} cases[] = {
		{std::string(40, 'a'), "2Gr98SbuawWlInRn3HjE3rLySsQVVVVVVVVVVVVVVVVVVVVVVVVVVVVV"},
		{std::string(21, 'x'), "9vPqgXH0Ybfz3FYkks6PQG4xM8IV"},
		{std::string(18, 'y'), "7vWmQwFgvZfcQmL1DuRbsvlV"},
		{"abc", "Z9aC"},
		{"", ""},
	};
	for (const auto& c : cases)
	{
		const lang::String hash = DeviceIDImpl::hashIdentifier(c.identifier.c_str());
		EXPECT_EQ(std::string(c.hash), hash.c_str()) << c.identifier.size() << " bytes";
		// Integer division rounds up to whole groups of three, and each group gives four symbols:
		// 40 bytes make (42 / 3) * 4 = 56, 3 bytes make 4, and 0 bytes make none.
		EXPECT_EQ((c.identifier.size() + 2) / 3 * 4, static_cast<size_t>(hash.length()));
	}
}

TEST(DeviceIDTest, SymbolTableCoversEveryLetterAndDigitWithTwoTwice)
{
	std::map<char, int> counts;
	for (int i = 0; i < 64; ++i)
	{
		// The cast matters because isalnum is undefined for a negative char.
		ASSERT_TRUE(isalnum(static_cast<unsigned char>(pf::base64Codes[i]))) << i;
		++counts[pf::base64Codes[i]];
	}
	EXPECT_EQ(62u, counts.size());
	// 64 places over 62 different symbols leave two repeats. Counting the doubled ones rules out a
	// single symbol that occurs three times.
	int doubled = 0;
	for (const auto& entry : counts)
		doubled += entry.second == 2;
	EXPECT_EQ(2, doubled);
}

TEST(DeviceIDTest, IdentifierIsApplicationSpecificNotTheMachineId)
{
	// A machine id counts when it has 32 hexadecimal digits in either case, with or without a line
	// end. One digit short, a letter outside a to f, all zeros or no text at all gives an empty
	// identifier.
	const struct
	{
		const char* machineId;
		const char* identifier;
	} cases[] = {
		{"3d1219c7c4c5404aaa1f6d2a48adfda4\n", "42813c55027546369fa4d798e436dc4a"},
		{"0123456789ABCDEF0123456789abcdef", "3c91852f266548a195e2ee3fd73d6414"},
		{"0123456789abcdef0123456789abcde", ""},
		{"0123456789abcdef0123456789abcdeg", ""},
		{"00000000000000000000000000000000", ""},
		{"", ""},
	};
	for (const auto& c : cases)
		EXPECT_EQ(std::string(c.identifier), DeviceIDImpl::appSpecificID(c.machineId).c_str()) << c.machineId;
}

TEST(DeviceIDTest, DeviceHashOfThisMachineHasTheLengthOfAUuidIdentifier)
{
	pf::DeviceID id;
	const lang::String hash = id.getDeviceIDHash();
	const lang::String identifier = DeviceIDImpl::getDeviceIdentifier();
	// Such a machine, perhaps a bare container, passes as long as the hash is empty too.
	if (identifier.length() == 0)
	{
		EXPECT_EQ(0, hash.length()) << "a machine without a machine id has no identifier";
		return;
	}
	EXPECT_EQ(32, identifier.length());
	EXPECT_EQ(44, hash.length()) << "32 bytes pad to 33: 44 symbols";
	EXPECT_EQ(hash, DeviceIDImpl::hashIdentifier(identifier));
}
