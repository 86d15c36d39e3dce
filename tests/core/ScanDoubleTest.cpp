/*
 * Feeds text to String::scanDouble and checks the value, the error code and the place where
 * scanning stopped. A table covers the grammar, and further tests cover digit weights, overflow
 * and null arguments.
 */
#include <lang/String.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using lang::String;

namespace
{

TEST(ScanDoubleTest, ReadsNumbersWithCodesAndPositions)
{
	const double inf = std::numeric_limits<double>::infinity();
	struct Case
	{
		const char* text;
		double value;
		int code;
		int end; // offset of the scan position
	};
	// If the number runs to the end of the text, the position stays on its last character: "12"
	// gives 1, but "12 " gives 2, the space. Code 623 marks a point with no digit on either side
	// before another character, 648 an exponent followed by a non-digit. An exponent cut off by
	// the end of the text gives 0 without an error.
	const Case cases[] = {
		{"  -12.5e2", -1250.0, 0, 8},
		{"12", 12.0, 0, 1},
		{"12 ", 12.0, 0, 2},
		{"3.x", 3.0, 0, 2},
		{".5", 0.5, 0, 1},
		{"-.5", -0.5, 0, 2},
		{".", 0.0, 0, 0},
		{".x", 0.0, 623, 1},
		{"-.x", 0.0, 623, 2},
		{"1e5", 100000.0, 0, 2},
		{"1E+2 ", 100.0, 0, 4},
		{"2.5d-1", 0.25, 0, 5},
		{"2.5D1,", 25.0, 0, 5},
		{"1e+x", 0.0, 648, 3},
		{"1ex", 0.0, 648, 2},
		{"12e", 0.0, 0, 2},
		{"12e+", 0.0, 0, 3},
		{"e5", 0.0, 0, 1},
		{"abc", 0.0, 0, 0},
		{"", 0.0, 0, 0},
		{"   ", 0.0, 0, 2},
		{"-", 0.0, 0, 0},
		{"7.", 7.0, 0, 1},
		{"42,7", 42.0, 0, 2},
		{"0.125 rest", 0.125, 0, 5},
		{"1e400", inf, 0, 4},
		{"-1e400", -inf, 0, 5},
		{"1e-400", 0.0, 0, 5},
	};
	for (const Case& c : cases)
	{
		const char* end = nullptr;
		// No case expects -1, so a code that was never written shows up.
		int err = -1;
		const double v = String::scanDouble(c.text, &end, &err);
		EXPECT_EQ(v, c.value) << '"' << c.text << '"';
		EXPECT_EQ(err, c.code) << '"' << c.text << '"';
		EXPECT_EQ(end - c.text, c.end) << '"' << c.text << '"';
	}
}

TEST(ScanDoubleTest, FractionWeighsLateDigitsByRepeatedTenths)
{
	// Digits 19 and 20 are weighed 1e-18 * 0.1 and 1e-18 * 0.1 * 0.1.
	const double w19 = 1e-18 * 0.1;
	const double w20 = w19 * 0.1;
	EXPECT_EQ(String::scanDouble("0.00000000000000000034", nullptr, nullptr), 3 * w19 + 4 * w20);
	const double v = String::scanDouble("0.12345678901234567890", nullptr, nullptr);
	// Neighbouring doubles here lie about 1.4e-17 apart, so this tolerance accepts only the
	// nearest one.
	EXPECT_NEAR(v, 0.1234567890123456789, 1e-17);
}

TEST(ScanDoubleTest, HugeMantissaOverflowsToSignedInfinity)
{
	// 400 nines pass the largest double, about 1.8e308, without any exponent.
	std::string digits(400, '9');
	EXPECT_EQ(String::scanDouble(digits.c_str(), nullptr, nullptr), std::numeric_limits<double>::infinity());
	std::string negative = "-" + digits + ".5";
	EXPECT_EQ(String::scanDouble(negative.c_str(), nullptr, nullptr), -std::numeric_limits<double>::infinity());
	// A zero mantissa with an overflowing power still takes the read sign.
	EXPECT_EQ(String::scanDouble("-0e999", nullptr, nullptr), -std::numeric_limits<double>::infinity());
}

TEST(ScanDoubleTest, AcceptsNullOutputs)
{
	EXPECT_EQ(String::scanDouble(".x", nullptr, nullptr), 0.0);
	EXPECT_EQ(String::scanDouble("\t+8", nullptr, nullptr), 8.0);
	EXPECT_EQ(String::scanDouble(nullptr, nullptr, nullptr), 0.0);
}

} // namespace
