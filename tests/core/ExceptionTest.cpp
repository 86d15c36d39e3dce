/*
 * Checks the exception tree and the messages it carries. A message is a pattern with its
 * arguments, turned into text when asked for, so the tests cover both the catch order and the
 * formatting, including a pattern that cannot be formatted. Copies and assignments to a base type
 * must still render the same text.
 */
#include <io/DataCorruptedException.h>
#include <io/FileNotFoundException.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/FormatException.h>
#include <lang/OutOfMemoryException.h>
#include <lang/String.h>
#include <lang/ThreadInterruptedException.h>
// The exceptions of the script bridge and the rendering layer belong to the same tree.
#include <gr/GraphicsException.h>
#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace
{

std::string text(const lang::Throwable& e)
{
	// The characters belong to a temporary string, which lives until the returned std::string has
	// copied them.
	return e.getMessage().format().c_str();
}

struct ThrowCase
{
	const char* name;
	// Called three times per case, so it has to throw a new exception on each call.
	std::function<void()> raise;
	bool isIO;
};

TEST(ExceptionTest, EveryClassIsCaughtAsExceptionAndIOClassesAsIOException)
{
	// Declared before the table because one of the lambdas captures it by reference.
	const lang::String file("data.bin");
	const ThrowCase cases[] = {
		{"Exception", [] { lang::throwError<lang::Exception>(lang::Format("general {0}", 1)); }, false},
		{"FormatException", [] { lang::throwError<lang::FormatException>(lang::Format("general {0}", 1)); }, false},
		{"OutOfMemoryException", [] { lang::throw_OutOfMemoryException(); }, false},
		{"IOException", [&] { lang::throwError<io::IOException>(lang::Format("Failed to read {1} bytes from {0}", file, 12)); }, true},
		{"DataCorruptedException", [] { lang::throwError<io::DataCorruptedException>(lang::Format("FileBundle corrupted")); }, true},
		{"FileNotFoundException", [] { throw io::FileNotFoundException(lang::Format("Cannot create {0}", "x")); }, true},
		{"ThreadInterruptedException", [] { throw lang::ThreadInterruptedException(lang::Format("interrupted")); }, false},
		{"LuaException", [] { lang::throwError<lua::LuaException>(lang::Format("Error while compiling Lua: {0}", "x")); }, false},
		{"GraphicsException", [] { lang::throwError<gr::GraphicsException>(lang::Format("Cube textures not supported")); }, false},
	};
	for (const ThrowCase& c : cases)
	{
		bool caughtAsIO = false;
		bool caughtAsException = false;
		// Handlers are tried in order, and an IOException is also an Exception. With the general
		// handler first, the I/O one would never be reached.
		try
		{
			c.raise();
		}
		catch (const io::IOException&)
		{
			caughtAsIO = true;
		}
		catch (const lang::Exception&)
		{
			caughtAsException = true;
		}
		EXPECT_EQ(caughtAsIO, c.isIO) << c.name;
		// Only one handler runs per throw, so this flag is the opposite of the I/O flag, not a
		// second match.
		EXPECT_EQ(caughtAsException, !c.isIO) << c.name;

		EXPECT_THROW(c.raise(), lang::Exception) << c.name;
		EXPECT_THROW(c.raise(), lang::Throwable) << c.name;
	}
}

TEST(ExceptionTest, MessageFormatsFromPatternAndArguments)
{
	const lang::String file("data.bin");
	const struct
	{
		// Stored by value as the base class, so derived exceptions are sliced. Their messages must
		// survive that, which means pattern and arguments belong to the base part.
		lang::Exception e;
		const char* expected;
	} cases[] = {
		{lang::Exception(lang::Format("Track {0} out of bounds! Range [0-{1}]", 8, 7)), "Track 8 out of bounds! Range [0-7]"},
		{io::IOException(lang::Format("Failed to read {1} bytes from {0}", file, 12)), "Failed to read 12 bytes from data.bin"},
		{io::DataCorruptedException(lang::Format("FileBundle corrupted")), "FileBundle corrupted"},
		{lang::Exception(), ""},
		{lang::OutOfMemoryException(), ""},
		{lang::ThreadInterruptedException(), ""},
		{lang::ThreadInterruptedException(lang::Format("Waited {0} ms", 10)), "Waited 10 ms"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(text(c.e), c.expected);
}

TEST(ExceptionTest, MalformedPatternTurnsTheThrowIntoFormatException)
{
	try
	{
		// One argument gives only index 0, so {1} is invalid. The pattern is checked when
		// throwing, and the FormatException takes the place of the requested exception.
		lang::throwError<io::IOException>(lang::Format("x{1}", 1));
		FAIL() << "no exception";
	}
	catch (const io::IOException&)
	{
		FAIL() << "the malformed message was thrown as an IOException";
	}
	catch (const lang::FormatException& e)
	{
		// The position counts from zero: 'x' is 0, the brace 1 and the bad index 2.
		EXPECT_EQ(text(e), "Failed to format \"x{1}\", invalid argument index at 2");
	}
}

TEST(ExceptionTest, CopyKeepsAllArgumentSlots)
{
	// Four arguments of different types; the last is printed in hexadecimal, so 255 becomes ff.
	const io::IOException original(lang::Format("{0}/{1}/{2}/{3,x}", "a", 2.5, lang::String("c"), 255));
	const io::IOException copy = original;
	lang::Exception assigned;
	assigned = original;
	// The casts give both pointers one common type, which the initializer list needs.
	for (const lang::Throwable* e : {static_cast<const lang::Throwable*>(&copy), static_cast<const lang::Throwable*>(&assigned)})
	{
		EXPECT_EQ(text(*e), "a/2.5/c/ff");
		EXPECT_EQ(e->getMessage().argumentCount(), 4);
		// Runs to the maximum rather than to argumentCount(), so that slots without an argument
		// would be compared as well.
		for (int i = 0; i < lang::Format::MAX_ARGS; ++i)
			EXPECT_EQ(e->getMessage().argument(i).type(), original.getMessage().argument(i).type()) << i;
	}
}

TEST(ExceptionTest, ShowExceptionDialogWritesToStandardOutput)
{
	const struct
	{
		lang::Exception e;
		const char* expected;
	} cases[] = {
		{lang::OutOfMemoryException(), "EXCEPTION: \n"},
		{lang::Exception(lang::Format("Failed to open {0}", "a.png")), "EXCEPTION: Failed to open a.png\n"},
	};
	for (const auto& c : cases)
	{
		testing::internal::CaptureStdout();
		c.e.showExceptionDialog();
		// Pushes out what stdio still buffers, so the text is in the capture before it is read
		// back.
		std::fflush(stdout);
		EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
	}
}

} // namespace
