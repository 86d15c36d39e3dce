/*
 * Pins how text and doubles turn into lang::Float and lang::Integer values: the result, where
 * reading stops and how bad input is reported. Tables of cases drive the loops. Float parsing has
 * two error routes, a code through the error pointer or a FormatException when that pointer is
 * left out, while integer parsing clamps and leaves the error argument alone.
 */
#include <lang/Float.h>
#include <lang/FormatException.h>
#include <lang/Integer.h>
#include <lang/Math.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

namespace
{

struct FloatCase
{
	const char* text;
	float value;
	int err;
	// Where a number runs to the end of the text, the end pointer rests on its last character:
	// "12" gives 1, but "3.x" gives 2, the x that stopped it.
	int endOffset;
};

TEST(NumberParseTest, FloatParseReadsNumbersAndReportsCodes)
{
	const FloatCase cases[] = {
		{"  -12.5e2", -1250.0f, 0, 8},
		{"12", 12.0f, 0, 1},
		{"12 ", 12.0f, 0, 2},
		{"3.x", 3.0f, 0, 2},
		{"-.5", -0.5f, 0, 2},
		{"2.5d-1", 0.25f, 0, 5},
		{"1E+2 ", 100.0f, 0, 4},
		{".x", 0.0f, 623, 1},
		{"1e+x", 0.0f, 648, 3},
		{"abc", 0.0f, 0, 0},
		{"", 0.0f, 0, 0},
		{"0.1", 0.1f, 0, 2},
		{"3.4028235e38", FLT_MAX, 0, 11},
		{"1e39", INFINITY, 0, 3},
		{"-1e39", -INFINITY, 0, 4},
		{"1e400", INFINITY, 0, 4},
		{"1e-400", 0.0f, 0, 5},
	};
	for (const FloatCase& c : cases)
	{
		const char* end = nullptr;
		// Starts at a value no row expects, so a 0 shows that success writes the code too.
		int err = -1;
		const float v = lang::Float::parse(c.text, &end, &err);
		EXPECT_EQ(v, c.value) << c.text;
		EXPECT_EQ(err, c.err) << c.text;
		EXPECT_EQ(end - c.text, c.endOffset) << c.text;
	}
}

TEST(NumberParseTest, FloatConstantsAreTheFloatLimitsAndPi)
{
	EXPECT_EQ(FLT_MAX, lang::Float::MAX_VALUE);
	EXPECT_EQ(FLT_MIN, lang::Float::MIN_VALUE);
	EXPECT_EQ(static_cast<float>(M_PI), lang::Math::PI);
}

TEST(NumberParseTest, FloatParseRoundsToNearestFloatAtTheTopOfTheRange)
{
	// Just below FLT_MAX plus half a unit in the last place rounds down to
	// FLT_MAX; at or above it, up to infinity.
	EXPECT_EQ(lang::Float::parse("3.40282356e38"), FLT_MAX);
	// The dividing point is about 3.40282357e38: 3.40282356e38 stays below it, 3.4028236e38 lies
	// above.
	EXPECT_EQ(lang::Float::parse("-3.40282356e38"), -FLT_MAX);
	EXPECT_EQ(lang::Float::parse("3.4028236e38"), INFINITY);
}

TEST(NumberParseTest, FloatParseWithoutErrorPointerThrowsOnSyntaxErrors)
{
	const struct
	{
		const char* text;
		// The messages name Double::parse though Float::parse is called, and braces in the input
		// come out of format() unchanged.
		const char* message;
	} cases[] = {
		{".x", "Double::parse(.x) failed"},
		{"1e+x", "Double::parse(1e+x) failed"},
		{".{0}", "Double::parse(.{0}) failed"},
	};
	for (const auto& c : cases)
	{
		try
		{
			lang::Float::parse(c.text);
			// Reached only if parse returns; without it a missing exception would pass unnoticed.
			ADD_FAILURE() << "no exception for " << c.text;
		}
		catch (const lang::FormatException& e)
		{
			EXPECT_EQ(std::string(e.getMessage().format().c_str()), c.message);
		}
	}
	// No number at all is not an error.
	EXPECT_EQ(lang::Float::parse("abc"), 0.0f);
	EXPECT_EQ(lang::Float::parse("   "), 0.0f);
}

struct IntegerCase
{
	const char* text;
	int value;
	// One past the last digit, unlike the float cases: "42" gives 2. Digits beyond the clamp are
	// still consumed.
	int endOffset;
};

TEST(NumberParseTest, IntegerParseReadsDecimalAndClampsTo32Bits)
{
	const IntegerCase cases[] = {
		{"42", 42, 2},
		{"  -17xyz", -17, 5},
		{"+5", 5, 2},
		{"abc", 0, 0},
		{"", 0, 0},
		{"0x10", 0, 1},
		{"2147483647", INT_MAX, 10},
		{"2147483648", INT_MAX, 10},
		{"-2147483648", INT_MIN, 11},
		{"-2147483649", INT_MIN, 11},
		{"99999999999999999999999", INT_MAX, 23},
		{"-99999999999999999999999", INT_MIN, 24},
	};
	for (const IntegerCase& c : cases)
	{
		const char* end = nullptr;
		// An arbitrary marker: it must survive even the rows that overflow, so callers cannot
		// detect clamping through it.
		int err = 77;
		EXPECT_EQ(lang::Integer::parse(c.text, &end, &err), c.value) << c.text;
		EXPECT_EQ(end - c.text, c.endOffset) << c.text;
		EXPECT_EQ(err, 77) << c.text;
	}
	EXPECT_EQ(lang::Integer::parse("123"), 123);
}

TEST(NumberParseTest, IntegerFromDoubleTruncatesAndSaturates)
{
	// Fractions are cut towards zero, so -2.9 gives -2; out-of-range values and infinities stop at
	// the nearest limit, and NaN gives 0.
	const struct
	{
		double number;
		int value;
	} cases[] = {
		{2.9, 2},
		{-2.9, -2},
		{-0.5, 0},
		{2147483646.5, 2147483646},
		{2147483647.0, INT_MAX},
		{1e300, INT_MAX},
		{INFINITY, INT_MAX},
		{-2147483647.5, -2147483647},
		{-2147483648.0, INT_MIN},
		{-1e300, INT_MIN},
		{-INFINITY, INT_MIN},
		{NAN, 0},
	};
	for (const auto& c : cases)
		EXPECT_EQ(lang::Integer::fromDouble(c.number), c.value) << c.number;
}

} // namespace
