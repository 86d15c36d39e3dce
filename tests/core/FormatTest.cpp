/*
 * Checks that patterns with numbered placeholders turn into the expected text, whether the result
 * comes back as a string or is written into a caller's buffer. The first two tests run tables of
 * cases through one loop each; the later ones check return values, cut-off points and very long
 * output directly. A Format carries its pattern and arguments from construction on, and a
 * malformed placeholder is reported only when format() runs. Tests share no state, so their order
 * does not matter.
 */
#include <lang/Format.h>
#include <lang/FormatException.h>
#include <lang/String.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using lang::Format;
using lang::Formattable;
using lang::String;

namespace
{

// Copies the characters into a std::string, so EXPECT_EQ against a C string compares contents; two
// char pointers would be compared by address.
std::string text(const Format& f)
{
	return f.format().c_str();
}

// The name is printed when a case fails, which is the only way to tell which row of the table
// broke.
struct FormatCase
{
	const char* name;
	Format format;
	const char* expected;
};

TEST(FormatTest, FormatsPatternsAndArguments)
{
	// In "{10}" only the 1 is the index, so 3.7 is chosen and the remaining 0 is its
	// specification: no decimals, rounded to 4. The d and i specifications cut instead, so 3.9
	// gives 3. Zeros before the point set the minimum width of the whole field: "00000.0" asks for
	// five characters and gives 003.1, while "00.0" asks for two, which 3.1 already exceeds.
	const FormatCase cases[] = {
		{"text argument", Format("Failed to open {0}.", "a.png"), "Failed to open a.png."},
		{"string argument", Format("[{0}]", String("abc")), "[abc]"},
		{"small integer", Format("{0}", 7), "7"},
		{"fraction", Format("{0}", 0.5), "0.5"},
		{"seven digits go to exponent form", Format("{0}", 1234567), "1.23457e+06"},
		{"hex lower", Format("{0,x}", 255), "ff"},
		{"hex upper", Format("{0,X}", 255), "FF"},
		{"hex in a message", Format("WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x{0,x}", 85),
			"WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x55"},
		{"spec without comma", Format("{0x}", 255), "ff"},
		{"decimal spec cuts toward zero", Format("{0,i}/{1,d}", -3.9, 3.9), "-3/3"},
		{"two decimals", Format("{0,.00}", 3.14159), "3.14"},
		{"hash decimals", Format("{0,#.#}", 3.14159), "3.1"},
		{"zero padded width", Format("{0,000}", 7), "007"},
		{"width is the whole field", Format("{0,00.0}", 3.14159), "3.1"},
		{"width covers point and decimals", Format("{0,00000.0}", 3.14159), "003.1"},
		{"other spec characters are ignored", Format("{0,##0.0#}", 3.14159), "3.14"},
		{"one index digit only", Format("{10}", 1, 3.7), "4"},
		{"arguments in any order and repeated", Format("{1}-{0}-{1}", "a", "b"), "b-a-b"},
		{"four arguments", Format("{0}{1}{2}{3}", 1, 2, 3, 4), "1234"},
		{"escaped brace", Format("\\{0}", 1), "{0}"},
		{"escaped backslash", Format("a\\\\b"), "a\\b"},
		{"escaped ordinary character", Format("\\ab"), "ab"},
		{"trailing backslash dropped", Format("ab\\"), "ab"},
		{"trailing brace kept", Format("ab{"), "ab{"},
		{"closing brace outside placeholder", Format("a}b"), "a}b"},
		{"argument of kind none disappears", Format("a{0}b", Formattable()), "ab"},
		{"empty pattern", Format(), ""},
		// Outside text goes in as an argument and is never read as a pattern.
		{"braces inside a text argument", Format("Failed to open {0}", "weird{9}\\.png"), "Failed to open weird{9}\\.png"},
		// 64-bit and unsigned integral arguments need no cast.
		{"long long", Format("{0}", 5000000000LL), "5e+09"},
		{"size_t", Format("{0}", static_cast<std::size_t>(12)), "12"},
		{"unsigned", Format("{0,x}", 0xabcu), "abc"},
		{"int64_t", Format("{0}", static_cast<std::int64_t>(-42)), "-42"},
		{"float", Format("{0}", 0.25f), "0.25"},
		// Integer specifications saturate at the 32-bit limits.
		{"above int range", Format("{0,d}", 1e12), "2147483647"},
		{"below int range", Format("{0,d}", -1e12), "-2147483648"},
		{"not a number", Format("{0,d}", std::nan("")), "0"},
		{"infinity as integer", Format("{0,i}", INFINITY), "2147483647"},
		{"negative hex", Format("{0,x}", -1), "ffffffff"},
		{"infinity with %g", Format("{0}", -INFINITY), "-inf"},
	};
	for (const FormatCase& c : cases)
		EXPECT_EQ(text(c.format), c.expected) << c.name;
}

// Building these formats must not throw, because the table is filled outside the try block; the
// error has to wait for format().
struct ErrorCase
{
	Format format;
	const char* message;
};

TEST(FormatTest, MalformedPlaceholdersThrowWithPosition)
{
	// Positions count from zero within the pattern: in "abc {4}" the index digit is at 5, and four
	// arguments allow only indexes 0 to 3.
	const ErrorCase cases[] = {
		{Format("x{}"), "Failed to format \"x{}\", argument index not found at 2"},
		{Format("x{a}"), "Failed to format \"x{a}\", digit expected at 2"},
		{Format("x{1}", 5), "Failed to format \"x{1}\", invalid argument index at 2"},
		{Format("x{0"), "Failed to format \"x{0\", '}' not found after 2"},
		{Format("abc {4}", 1, 2, 3, 4), "Failed to format \"abc {4}\", invalid argument index at 5"},
	};
	for (const ErrorCase& c : cases)
	{
		try
		{
			c.format.format();
			// Reached only if format() returned normally, so a missing exception counts as a
			// failure instead of passing silently.
			ADD_FAILURE() << "no exception for " << c.format.pattern().c_str();
		}
		catch (const lang::FormatException& e)
		{
			// text() formats the message in turn, so the braces of the quoted pattern must come
			// through as plain text.
			EXPECT_EQ(text(e.getMessage()), c.message);
		}
	}

	// The error is raised even when the buffer is already full.
	char small[2];
	EXPECT_THROW(Format("abcdef{x}").format(small, sizeof(small)), lang::FormatException);
}

TEST(FormatTest, CutsIntoSmallBufferAndReportsNeededSize)
{
	char buf[4];
	// The return value counts the full text plus its terminator, 6 + 1, whatever the buffer holds;
	// the buffer gets three characters and a terminator.
	EXPECT_EQ(Format("abcdef").format(buf, sizeof(buf)), 7);
	EXPECT_STREQ(buf, "abc");

	EXPECT_EQ(Format("{0}def", "abc").format(buf, sizeof(buf)), 7);
	EXPECT_STREQ(buf, "abc");

	EXPECT_EQ(Format("{0,x}", 0xabcdef).format(buf, sizeof(buf)), 7);
	EXPECT_STREQ(buf, "abc");

	// The cut falls inside the number: "ab12345" needs 8 bytes, and only its first digit still
	// fits.
	EXPECT_EQ(Format("ab{0}", 12345).format(buf, sizeof(buf)), 8);
	EXPECT_STREQ(buf, "ab1");

	EXPECT_EQ(Format("abc").format(buf, sizeof(buf)), 4);
	EXPECT_STREQ(buf, "abc");

	EXPECT_EQ(Format().format(buf, sizeof(buf)), 1);
	EXPECT_STREQ(buf, "");

	char untouched[2] = {'#', '#'};
	// With size 0 nothing is written and the result is 1, not the 4 bytes "abc" needs, so this
	// call cannot be used to measure.
	EXPECT_EQ(Format("abc").format(untouched, 0), 1);
	EXPECT_EQ(untouched[0], '#');
}

TEST(FormatTest, TextFillingTheRoomLosesItsLastByte)
{
	char buf[6];
	std::memset(buf, '#', sizeof(buf));
	// Here the count excludes the terminator. Four characters exactly fill the room of 4, so 4 is
	// returned, but the terminator replaces the "d". The 2 is the offset of the closing brace,
	// meaning no specification.
	EXPECT_EQ(Formattable("abcd").format(buf, 4, String("{0}"), 2), 4);
	EXPECT_STREQ(buf, "abc");

	std::memset(buf, '#', sizeof(buf));
	EXPECT_EQ(Formattable("ab").format(buf, 4, String("{0}"), 2), 2);
	EXPECT_STREQ(buf, "ab");
	// The terminator went to buf[2]; the fill character left here shows that nothing was written
	// after it.
	EXPECT_EQ(buf[3], '#');

	EXPECT_EQ(Formattable().format(buf, 4, String("{0}"), 2), 0);

	// A format start past the pattern is read as no number format.
	EXPECT_EQ(Formattable(0.5).format(buf, 6, String("{0}"), 99), 3);
	EXPECT_STREQ(buf, "0.5");
}

TEST(FormatTest, LongMessagesFormatCompletely)
{
	// 510 and 511 characters sit on either side of the stack buffer's limit.
	for (int length : {510, 511, 600, 5000})
	{
		// Different letters in the two halves make a byte lost or repeated where the arguments
		// meet visible.
		const std::string half(length / 2, 'a');
		const std::string rest(length - length / 2, 'b');
		const String result = Format("{0}{1}", half.c_str(), rest.c_str()).format();
		EXPECT_EQ(std::string(result.c_str()), half + rest) << length;
	}
	const std::string pattern(600, 'p');
	EXPECT_EQ(std::string(Format(pattern.c_str()).format().c_str()), pattern);
}

TEST(FormatTest, HugeFixedPointNumbersPrintInFull)
{
	const std::string big = text(Format("{0,.00}", 1e300));
	// 1e300 has 301 digits before the point, and ".00" adds 3. Digits after the first are only
	// checked to be digits, since the double nearest 1e300 is not exactly that power of ten.
	ASSERT_EQ(big.size(), 304u);
	EXPECT_EQ(big[0], '1');
	EXPECT_EQ(big.substr(301), ".00");
	EXPECT_EQ(big.find_first_not_of("0123456789."), std::string::npos);

	const std::string neg = text(Format("<{0,0.000}>", -1e40));
	EXPECT_EQ(neg.substr(0, 3), "<-1");
	EXPECT_EQ(neg.substr(neg.size() - 5), ".000>");
	// Two angle brackets, the minus sign, 41 digits and ".000" make 48.
	EXPECT_EQ(neg.size(), 48u);

	// A long number cut by a small buffer still reports its full size.
	char buf[8];
	// 101 digits and the terminator.
	EXPECT_EQ(Format("{0,#}", 1e100).format(buf, sizeof(buf)), 102);
	EXPECT_STREQ(buf, "1000000");
}

TEST(FormatTest, FormattingDoesNotChangeTheFormatAndCopiesAgree)
{
	const Format f("{0} of {1}: {2,000}", "page", 3, 7);
	const Format copy = f;
	EXPECT_EQ(text(f), "page of 3: 007");
	EXPECT_EQ(text(f), text(copy));
	EXPECT_EQ(copy.argumentCount(), 3);
	// Compares the unused slots as well, so a copy must also agree beyond its argument count.
	for (int i = 0; i < Format::MAX_ARGS; ++i)
		EXPECT_EQ(copy.argument(i).type(), f.argument(i).type()) << i;
	EXPECT_EQ(copy.argument(3).type(), Formattable::VALUE_NONE);
}

} // namespace
