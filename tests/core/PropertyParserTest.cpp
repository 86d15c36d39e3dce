/*
 * Pins the text format io::PropertyParser reads: "key = value" pairs ended by a newline or ';',
 * with comments running from "--" to the end of the line. The text is split into pairs at
 * construction or by reset(), and a getter converts a value only when asked. A key without '='
 * therefore fails at construction, but a bad number or boolean only at its getter. Both throw an
 * IOException whose message carries the name given with the text.
 */
#include <io/IOException.h>
#include <io/PropertyParser.h>

#include "IoTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// getString gives null for a missing key; the marker keeps that apart from a key whose value is
// empty.
std::string valueOf(const io::PropertyParser& p, const char* key)
{
	const char* v = p.getString(key);
	return v ? v : "<absent>";
}

} // namespace

TEST(PropertyParser, ParsesKeysAndValues)
{
	struct Case
	{
		std::string text;
		// Looked up exactly as written, while stored keys are lower-cased: "texturename" finds the
		// value, "TextureName" does not.
		const char* key;
		const char* value;
	};
	// Blanks around a key or value are dropped, those inside a value stay. The first '=' splits
	// the pair, so "name=a=b" gives "a=b", and a value may start on a later line. Lower-casing
	// leaves bytes outside ASCII alone.
	const Case cases[] = {
		{"Gravity = 9.81\nTextureName = smoke.png\n", "texturename", "smoke.png"},
		{"Gravity = 9.81\nTextureName = smoke.png\n", "TextureName", "<absent>"},
		{"  name  =   a b  c   \n", "name", "a b  c"},
		{"name = value\r\nother = x\r\n", "name", "value"},
		{"name =", "name", ""},
		{"name=a=b", "name", "a=b"},
		{"=empty key", "", "empty key"},
		{"a =\n\n  spans lines\n", "a", "spans lines"},
		{"a = 1 -- a comment = with equals\nb = 2", "a", "1"},
		// a comment keeps the newline that ends its line
		{"a = 1 -- c\nb = 2", "b", "2"},
		{"-- header\n-- more\nx = y -- trailing", "x", "y"},
		// a value ends at ';', which is no part of the next key
		{"a = 1;b = 2", "a", "1"},
		{"a = 1;b = 2", "b", "2"},
		{"a = 1; b = 2;", "b", "2"},
		{"K\xC3\x84Y = \xC3\xA9t\xC3\xA9", "k\xC3\x84y", "\xC3\xA9t\xC3\xA9"},
		{std::string("a = 1\nb = 2\0c = 3", 17), "c", "<absent>"},
		{std::string("a = 1\nb = 2\0c = 3", 17), "b", "2"},
	};
	for (const Case& c : cases)
	{
		// Only a C string is passed, so the 17-character rows end at their embedded NUL and the
		// key c is never seen.
		io::PropertyParser p(c.text.c_str(), "test");
		EXPECT_EQ(valueOf(p, c.key), c.value) << c.text << " [" << c.key << "]";
		EXPECT_EQ(p.hasKey(c.key), std::string(c.value) != "<absent>") << c.text;
	}
}

TEST(PropertyParser, EmptyBlankAndCommentOnlyTextsHaveNoPairs)
{
	const char* const texts[] = {"", "   \n\t\r\n", "-- only\n  -- comments"};
	for (const char* text : texts)
	{
		io::PropertyParser p(text, "empty");
		EXPECT_EQ(p.size(), 0) << text;
		// A missing key throws instead of giving a default, and getInt and getFloat share one
		// message.
		EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { p.getInt("x"); }),
			"Failed to parse number, no key x in \"empty\"");
		EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { p.getFloat("x"); }),
			"Failed to parse number, no key x in \"empty\"");
		EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { p.getBoolean("x"); }),
			"Failed to parse boolean, no key x in \"empty\"");
	}
}

TEST(PropertyParser, KeyWithoutEqualsNamesItsLine)
{
	struct Case
	{
		std::string text;
		std::string message;
	};
	const Case cases[] = {
		{"a = 1\nLonely", "Missing \"lonely=<value>\" on line 2 of property set \"fx.prop\":\na = 1\nLonely"},
		{"a = 1\nLonely\n\nb = 2", "Missing \"lonely=<value>\" on line 4 of property set \"fx.prop\":\na = 1\nLonely\n\nb = 2"},
		// comment lines still count
		{"-- one\n-- two\nkey", "Missing \"key=<value>\" on line 3 of property set \"fx.prop\":\n\n\nkey"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { io::PropertyParser p(c.text.c_str(), "fx.prop"); }), c.message) << c.text;
}

TEST(PropertyParser, ReadsBooleans)
{
	io::PropertyParser p("a = YES\nb = True\nc = ENABLED\nd = 1\ne = NO\nf = False\ng = 0\nh = disabled\ni = maybe", "b.prop");
	const char* const trueKeys[] = {"a", "b", "c", "d"};
	const char* const falseKeys[] = {"e", "f", "g", "h"};
	for (const char* k : trueKeys)
		EXPECT_TRUE(p.getBoolean(k)) << k;
	for (const char* k : falseKeys)
		EXPECT_FALSE(p.getBoolean(k)) << k;
	// A key that exists with an unknown word gets a different message from a missing key.
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { p.getBoolean("i"); }),
		"Failed to parse boolean i from \"b.prop\"");
}

TEST(PropertyParser, ReadsNumbers)
{
	struct Case
	{
		const char* value;
		const char* intResult; // the value, or the message
		const char* floatResult;
	};
	// getInt accepts any notation with a whole value in range: "1e3" gives 1000, but 2147483648 is
	// one above INT_MAX and is refused. The whole text must be a number, so "3abc" and an empty
	// value fail here, though lang::Float::parse alone reports no error for empty text.
	const Case cases[] = {
		{"3", "3", "3"},
		{"3.0", "3", "3"},
		{"-42", "-42", "-42"},
		{"1e3", "1000", "1000"},
		{"9.81", "Failed to parse integer n from \"n.prop\" (number is not integer)", "9.81"},
		{"3.5", "Failed to parse integer n from \"n.prop\" (number is not integer)", "3.5"},
		{"2147483648", "Failed to parse integer n from \"n.prop\" (number is not integer)", "2.14748e+09"},
		{"abc", "Failed to parse integer n from \"n.prop\"", "Failed to parse number n from \"n.prop\""},
		{"3abc", "Failed to parse integer n from \"n.prop\"", "Failed to parse number n from \"n.prop\""},
		{".x", "Failed to parse integer n from \"n.prop\"", "Failed to parse number n from \"n.prop\""},
		{"1e+x", "Failed to parse integer n from \"n.prop\"", "Failed to parse number n from \"n.prop\""},
		{"", "Failed to parse integer n from \"n.prop\"", "Failed to parse number n from \"n.prop\""},
	};
	for (const Case& c : cases)
	{
		io::PropertyParser p((std::string("n = ") + c.value).c_str(), "n.prop");
		std::string intText;
		try
		{
			intText = std::to_string(p.getInt("n"));
		}
		catch (const io::IOException& e)
		{
			intText = e.getMessage().format().c_str();
		}
		EXPECT_EQ(intText, c.intResult) << c.value;

		std::string floatText;
		try
		{
			char buf[32];
			// Six significant digits hide float rounding, so 9.81 prints as written and 2147483648
			// as 2.14748e+09.
			snprintf(buf, sizeof(buf), "%g", p.getFloat("n"));
			floatText = buf;
		}
		catch (const io::IOException& e)
		{
			floatText = e.getMessage().format().c_str();
		}
		EXPECT_EQ(floatText, c.floatResult) << c.value;
	}
	io::PropertyParser g("Gravity = 9.81", "g");
	// Compares the float itself, which the rounded text above cannot do.
	EXPECT_EQ(g.getFloat("gravity"), 9.81f);
}

TEST(PropertyParser, DuplicateKeysTakeTheLastDefinition)
{
	io::PropertyParser p("b = 1\na = first\nB = 2\na = second\nc = 3\na = third", "dup");
	// Every definition is kept and counted, repeats included; only the lookup picks the last. B
	// and b are one key after lower-casing.
	EXPECT_EQ(p.size(), 6);
	EXPECT_EQ(valueOf(p, "a"), "third");
	EXPECT_EQ(p.getInt("b"), 2);
	EXPECT_EQ(p.getInt("c"), 3);
	// A longer or empty key must not match a.
	EXPECT_EQ(valueOf(p, "aa"), "<absent>");
	EXPECT_EQ(valueOf(p, ""), "<absent>");
}

TEST(PropertyParser, ResetReplacesThePairs)
{
	io::PropertyParser p("a = 1", "first");
	// Replaces the name as well as the pairs, as the message below shows.
	p.reset("b = 2", "second");
	EXPECT_EQ(valueOf(p, "a"), "<absent>");
	EXPECT_EQ(p.getInt("b"), 2);
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { p.getInt("a"); }),
		"Failed to parse number, no key a in \"second\"");

	// Filled beforehand so that a miss can be seen to leave the array untouched.
	lang::Array<char> out(3, 'z');
	EXPECT_FALSE(p.get("a", out));
	EXPECT_EQ(out.size(), 3);
	EXPECT_TRUE(p.get("b", out));
	// The size includes the terminating NUL: one for '2' and one for the end.
	EXPECT_EQ(out.size(), 2);
	EXPECT_STREQ(out.data(), "2");
}
