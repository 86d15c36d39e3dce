/*
 * Checks the index that maps member names to a container file, an offset and a size, and then
 * reads real members through it. Most tests write index text to a temporary folder, parse it and
 * query the result; the last one builds containers, installs the bundle in the static pointer that
 * FileInputStream consults, and opens members by their would-be paths. That pointer does not keep
 * the bundle alive, so the test holds its own reference while it reads.
 */
#include <io/DataCorruptedException.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>

#include <support/BundleWriter.h>
#include <support/TempFolder.h>

#include "IoTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

/** Parses index text with base directory "/data/" into bundle; returns the thrown message or "". */
std::string parse(io::FileBundle& bundle, const std::string& text)
{
	testsupport::TempFolder dir;
	dir.write("bundleIndex.idx", text);
	const std::string message = iotest::thrownMessage<io::DataCorruptedException>(
		[&] { bundle.parseIndex(dir.file("bundleIndex.idx").c_str(), "/data/"); });
	// An unexpected success comes back as marker text, mapped here to an empty string so callers
	// can compare with "".
	return message == "<nothing thrown>" ? "" : message;
}

struct Member
{
	const char* name;
	const char* bundle;
	int offset;
	int size;
};

void expectMember(const io::FileBundle& bundle, const Member& m, const std::string& context)
{
	// Stops this helper at a missing name, because the getters below throw for one.
	ASSERT_TRUE(bundle.containsFile(m.name)) << context << ": " << m.name;
	EXPECT_STREQ(bundle.getBundle(m.name).c_str(), m.bundle) << context;
	EXPECT_EQ(bundle.getOffset(m.name), m.offset) << context;
	EXPECT_EQ(bundle.getSize(m.name), m.size) << context;
}

} // namespace

TEST(FileBundle, IndexFormsGiveTheSameMembers)
{
	const Member x = {"/data/img/x.png", "/data/a.pak", 0, 10};
	const Member y = {"/data/img/y.png", "/data/a.pak", 10, 20};
	// Commas and line ends separate fields alike, and empty fields are skipped, so a record is
	// simply the next four fields. A zero byte ends the index: the three words after it would
	// otherwise form an incomplete record and fail the parse.
	const char* const texts[] = {
		"a.pak,img/x.png,0,10\na.pak,img/y.png,10,20\n",
		"a.pak,img/x.png,0,10\na.pak,img/y.png,10,20",
		"\n\na.pak,img/x.png,0,10\n\n\na.pak,img/y.png,10,20\n\n",
		"a.pak,img/x.png,0,10\r\na.pak,img/y.png,10,20\r\n",
		"a.pak,,img/x.png,0,10\na.pak,img/y.png,10,20\n",
		",a.pak,img/x.png,0,10,a.pak,img/y.png,10,20,,",
		"a.pak,img/x.png,0,10\na.pak,img/y.png,10,20\n\0garbage,after,zero",
	};
	for (const char* text : texts)
	{
		io::FileBundle bundle;
		// The last text contains a zero byte, where length() would stop. Its two records take 21
		// and 22 characters, the zero 1 and the rest 18, hence 62.
		const std::string t(text, text == texts[6] ? 62 : std::char_traits<char>::length(text));
		EXPECT_EQ(parse(bundle, t), "") << t;
		expectMember(bundle, x, t);
		expectMember(bundle, y, t);
		EXPECT_FALSE(bundle.containsFile("/data/garbage"));
	}
}

TEST(FileBundle, DamagedIndexesAreCorrupt)
{
	struct Case
	{
		const char* text;
		// Records are stored as they are read, so a fault in the second one leaves the first in
		// the bundle despite the exception.
		bool keepsFirst;
	};
	// An index without records counts as damaged. So does a number beyond 2147483647, and so does
	// a range whose end is: 2147483000 + 1000 is too large although both parts fit.
	const Case cases[] = {
		{"", false},
		{"\n,\n,,", false},
		{"a.pak,img/x.png,0,10\na.pak,img/y.png,10\n", true},
		{"a.pak,img/x.png,0,10\na.pak,img/y.png\n", true},
		{"a.pak,img/x.png,0,10\na.pak", true},
		{"a.pak,img/x.png,-1,10\n", false},
		{"a.pak,img/x.png,0,-10\n", false},
		{"a.pak,img/x.png,2147483648,10\n", false},
		{"a.pak,img/x.png,0,99999999999999999999\n", false},
		{"a.pak,img/x.png,2147483000,1000\n", false},
	};
	for (const Case& c : cases)
	{
		// A new bundle per case, since records kept from an earlier failure would falsify the
		// check below.
		io::FileBundle bundle;
		EXPECT_EQ(parse(bundle, c.text), "FileBundle corrupted") << c.text;
		EXPECT_EQ(bundle.containsFile("/data/img/x.png"), c.keepsFirst) << c.text;
	}
}

TEST(FileBundle, NumbersReadLikeStrtol)
{
	struct Case
	{
		const char* field;
		int value;
	};
	// Leading blanks and a sign are accepted, text after the digits is dropped, and no digits at
	// all give 0. The largest int passes because the offset is 0, so the end of the range still
	// fits.
	const Case cases[] = {{" 42", 42}, {"+7", 7}, {"12abc", 12}, {"abc", 0}, {"2147483647", 2147483647}};
	for (const Case& c : cases)
	{
		io::FileBundle bundle;
		EXPECT_EQ(parse(bundle, std::string("a.pak,m,0,") + c.field), "") << c.field;
		EXPECT_EQ(bundle.getSize("/data/m"), c.value) << c.field;
	}
}

TEST(FileBundle, LaterRecordWinsAndNamesAreExact)
{
	io::FileBundle bundle;
	EXPECT_EQ(parse(bundle, "a.pak,m.bin,1,2\nb.pak,m.bin,3,4\n"), "");
	// The later record replaces container, offset and size together.
	expectMember(bundle, {"/data/m.bin", "/data/b.pak", 3, 4}, "later record");
	EXPECT_FALSE(bundle.containsFile("/data/M.BIN"));
	// Names are stored with the base directory in front, so the bare name from the index is not
	// found.
	EXPECT_FALSE(bundle.containsFile("m.bin"));

	EXPECT_EQ(iotest::thrownMessage<lang::Exception>([&] { bundle.getOffset("/data/other"); }), "File not found in bundle");
	EXPECT_EQ(iotest::thrownMessage<lang::Exception>([&] { bundle.getBundle("/data/other"); }), "File not found in bundle");
	EXPECT_EQ(iotest::thrownMessage<lang::Exception>([&] { bundle.getSize("/data/other"); }), "File not found in bundle");

	io::FileBundle empty;
	EXPECT_FALSE(empty.containsFile("/data/m.bin"));
}

TEST(FileBundle, MissingIndexFailsToOpen)
{
	testsupport::TempFolder dir;
	const std::string name = dir.file("bundleIndex.idx");
	io::FileBundle bundle;
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { bundle.parseIndex(name.c_str(), dir.path().c_str()); }),
		"Failed to open " + name);
}

TEST(FileBundle, InstalledMembersReadByteForByte)
{
	testsupport::TempFolder dir;
	testsupport::BundleWriter writer;
	// The explicit length 3 keeps the zero byte, which a plain literal would treat as its end. The
	// last member is empty, to cover a read of nothing.
	const std::string sources[] = {"first member", std::string(3000, '\x7F') + std::string("\0\1\2", 3), "x", ""};
	writer.add("packs/one.pak", "scripts/a.lua", sources[0], 17);
	writer.add("packs/one.pak", "images/b.png", sources[1], 3);
	writer.add("two.pak", "c.txt", sources[2]);
	writer.add("two.pak", "empty.txt", sources[3], 5);
	testsupport::BundleIndexStyle crlf;
	crlf.lineEnd = "\r\n";
	writer.write(dir.path(), "bundleIndex.idx", crlf);

	lang::Ptr<io::FileBundle> bundle = new io::FileBundle;
	// The base directory must be the folder that dir.file() puts in front, because the lookups
	// below use those full names.
	bundle->parseIndex(dir.file("bundleIndex.idx").c_str(), dir.path().c_str());
	io::FileInputStream::sm_fileBundle = bundle;
	for (size_t i = 0; i < writer.records().size(); ++i)
	{
		// Records come back in the order they were added, so index i also selects the matching
		// source.
		const std::string name = dir.file(writer.records()[i].member);
		EXPECT_FALSE(dir.exists(writer.records()[i].member)) << "members exist only inside containers";
		io::FileInputStream in(name.c_str());
		std::string got(static_cast<size_t>(in.available()), '\0');
		EXPECT_EQ(in.read(&got[0], static_cast<int>(got.size())), static_cast<int>(got.size()));
		EXPECT_EQ(got, sources[i]) << name;
	}
	// Drops the last reference. Were the static pointer counted, the bundle would live on and stay
	// installed.
	bundle = nullptr;
	EXPECT_EQ(io::FileInputStream::sm_fileBundle, nullptr);
}
