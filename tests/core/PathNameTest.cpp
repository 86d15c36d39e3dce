/*
 * Pins how io::PathName joins, cleans and splits paths, and how io::guessFileFormat maps a name to
 * a format number. A PathName takes one path or a folder and a name, turns backslashes into '/',
 * removes dot segments and exposes the drive, folder, base name and suffix as C strings. Those
 * strings live inside the object, which is why copying and the length limits have tests of their
 * own.
 */
#include <io/FileFormat.h>
#include <io/IOException.h>
#include <io/PathName.h>

#include "IoTestUtil.h"

#include <gtest/gtest.h>

#include <string>

TEST(PathName, JoinsAndNormalises)
{
	struct Case
	{
		const char* dir;
		const char* name;
		const char* path;
	};
	// One '/' joins the two parts however many of them bring their own. An empty folder adds none,
	// so "/x" stays as it is, while an empty name still leaves "a/". Dot segments go after
	// joining: "a" and "..\..\b" make "a/../../b", which becomes "../b".
	const Case cases[] = {
		{"data", "img/a.png", "data/img/a.png"},
		{"data/", "/img/a.png", "data/img/a.png"},
		{"data\\", "a.png", "data/a.png"},
		{"", "/x", "/x"},
		{"a", "", "a/"},
		{"", "", ""},
		{"/u/Documents", "settings.lua", "/u/Documents/settings.lua"},
		{"/u/Documents/", "/a.lua", "/u/Documents/a.lua"},
		{"a/b", "../c", "a/c"},
		{"a", "..\\..\\b", "../b"},
	};
	for (const Case& c : cases)
		EXPECT_STREQ(io::PathName(c.dir, c.name).m_path, c.path) << c.dir << " + " << c.name;
}

TEST(PathName, RemovesDotSegments)
{
	struct Case
	{
		const char* in;
		const char* out;
	};
	// A dot segment is removed only when a '/' follows it, so "a/b/.." and "a/." stay. Each ".."
	// cancels the segment before it, even an empty one: "a//../b" becomes "a/b". With nothing left
	// to cancel, a relative path keeps its "..", and "../a/./b" is left wholly unchanged.
	const Case cases[] = {
		{"a/b/../c", "a/c"},
		{"a/./b", "a/b"},
		{"./a", "a"},
		{"a/./", "a/"},
		{"b/../c", "c"},
		{"a/b/../../c", "c"},
		{"a//../b", "a/b"},
		{"a/../../b", "../b"},
		{"../a/./b", "../a/./b"},
		// a root-relative path stays rooted: ".." cannot climb above '/'
		{"/../b", "/b"},
		{"/a/../../b", "/b"},
		{"//../b", "/b"},
		{"/a/b/../c", "/a/c"},
		{"a/b/..", "a/b/.."},
		{"a/.", "a/."},
		{"abc./def", "abc./def"},
		{"a/..b/c", "a/..b/c"},
		{"a/.../b", "a/.../b"},
		{"a\\b\\c.txt", "a/b/c.txt"},
	};
	for (const Case& c : cases)
		EXPECT_STREQ(io::PathName(c.in).m_path, c.out) << c.in;
}

TEST(PathName, SplitsIntoParts)
{
	struct Case
	{
		const char* path;
		const char* drv;
		const char* dir;
		const char* base;
		const char* suffix;
		const char* filename;
	};
	// The drive runs up to the colon and may be longer than one letter, as "scheme:" shows. The
	// suffix starts at the last dot of the filename, so the dot in "dir.d/file" does not count and
	// ".hidden" is all suffix.
	const Case cases[] = {
		{"a\\b\\c.txt", "", "a/b/", "c", ".txt", "c.txt"},
		{"C:x.y", "C:", "", "x", ".y", "x.y"},
		{"dir.d/file", "", "dir.d/", "file", "", "file"},
		{"archive.tar.gz", "", "", "archive.tar", ".gz", "archive.tar.gz"},
		{".hidden", "", "", "", ".hidden", ".hidden"},
		{"scheme://server/levels/level1.lua", "scheme:", "//server/levels/", "level1", ".lua", "level1.lua"},
		{"data/", "", "data/", "", "", ""},
	};
	for (const Case& c : cases)
	{
		const io::PathName p(c.path);
		EXPECT_STREQ(p.m_drv, c.drv) << c.path;
		EXPECT_STREQ(p.m_dir, c.dir) << c.path;
		EXPECT_STREQ(p.m_basename, c.base) << c.path;
		EXPECT_STREQ(p.m_suffix, c.suffix) << c.path;
		EXPECT_STREQ(p.filename().c_str(), c.filename) << c.path;
		// The parts keep their colon, slash and dot, so joined in order they give back the whole
		// path.
		EXPECT_EQ(std::string(p.m_drv) + p.m_dir + p.m_basename + p.m_suffix, p.m_path) << c.path;
	}
}

TEST(PathName, FindsTheParentFolder)
{
	struct Case
	{
		const char* path;
		const char* parent;
	};
	// A trailing '/' does not count as a level: the parent of "data/images/" is "data". For "/a"
	// the result is empty, not "/", the same as for a bare filename.
	const Case cases[] = {
		{"data/images/a.png", "data/images"},
		{"data/images/", "data"},
		{"a.png", ""},
		{"/a", ""},
	};
	for (const Case& c : cases)
		EXPECT_STREQ(io::PathName(c.path).parent().m_path, c.parent) << c.path;
}

TEST(PathName, CopiesPointIntoTheirOwnStore)
{
	// Outlives the original below, so pointers still aimed at the original's store would dangle by
	// the time of the last checks.
	io::PathName copy;
	{
		const io::PathName original("data/images/a.png");
		copy = original;
		const io::PathName constructed(original);
		EXPECT_STREQ(constructed.m_basename, "a");
		// The pointer must lie between the object's first byte and the byte after its end, that
		// is, inside the object itself.
		EXPECT_GE(constructed.m_path, reinterpret_cast<const char*>(&constructed));
		EXPECT_LT(constructed.m_path, reinterpret_cast<const char*>(&constructed + 1));
	}
	EXPECT_STREQ(copy.m_path, "data/images/a.png");
	EXPECT_STREQ(copy.m_dir, "data/images/");
	EXPECT_STREQ(copy.m_suffix, ".png");
	EXPECT_GE(copy.m_suffix, reinterpret_cast<const char*>(&copy));
	EXPECT_LT(copy.m_suffix, reinterpret_cast<const char*>(&copy + 1));
}

TEST(PathName, RefusesOverLongPaths)
{
	// A single path may have 249 characters; one more is refused.
	const std::string p249(249, 'p');
	EXPECT_STREQ(io::PathName(p249.c_str()).m_path, p249.c_str());
	const std::string p250(250, 'p');
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { io::PathName p(p250.c_str()); }),
		"Too long path name: \"" + p250 + "\"");

	const std::string dir(200, 'd');
	// With a folder of 200, a name of 52 passes and 53 does not: the two lengths may add up to
	// 252, which makes 253 characters with the added '/'.
	const std::string name52(52, 'n'), name53(53, 'n');
	EXPECT_EQ(std::string(io::PathName(dir.c_str(), name52.c_str()).m_path), dir + "/" + name52);
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { io::PathName p(dir.c_str(), name53.c_str()); }),
		"Too long path name: \"" + dir + "\" and \"" + name53 + "\"");

	// Refused even with an empty name, though 250 is below the limit for the sum: the folder's own
	// length is checked too.
	const std::string dir250(250, 'd');
	EXPECT_EQ(iotest::thrownMessage<io::IOException>([&] { io::PathName p(dir250.c_str(), ""); }),
		"Too long path name: \"" + dir250 + "\" and \"\"");
}

TEST(PathName, EveryPathWithinTheLimitsSplitsIntoItsParts)
{
	// The store holds the whole path and all its parts for any path that
	// passes the length checks, so a long path with a drive, a directory,
	// a base name and a suffix is split, not refused.
	struct Case
	{
		std::string dir;
		std::string name;
		std::string drive;
		std::string folder;
		std::string basename;
	};
	// The last two rows bring 252 characters, the most allowed. In the last, the name brings the
	// '/' that ends the folder.
	const Case cases[] = {
		{std::string(100, 'd') + "/", std::string(145, 'b') + ".c", "", std::string(100, 'd') + "/", std::string(145, 'b')},
		{"C:" + std::string(197, 'd') + "/", std::string(50, 'b') + ".c", "C:", std::string(197, 'd') + "/",
			std::string(50, 'b')},
		{"C:" + std::string(246, 'd'), "/b.c", "C:", std::string(246, 'd') + "/", "b"},
	};
	for (const Case& c : cases)
	{
		const io::PathName p(c.dir.c_str(), c.name.c_str());
		EXPECT_EQ(std::string(p.m_drv), c.drive) << c.dir;
		EXPECT_EQ(std::string(p.m_dir), c.folder) << c.dir;
		EXPECT_EQ(std::string(p.m_basename), c.basename) << c.dir;
		EXPECT_STREQ(p.m_suffix, ".c") << c.dir;
	}
}

TEST(FileFormat, GuessesFromTheLastThreeCharacters)
{
	struct Case
	{
		const char* name;
		int format;
	};
	// Case is ignored and no dot is needed, so "image_png" gives 6, while "photo.jpeg" ends in
	// "peg" and gives 0, the result for no match. The bare "png" and ".png" also give 0: the
	// ending alone is not enough.
	const Case cases[] = {
		{"a.png", 6}, {"A.PNG", 6}, {"x.Mp3", 14}, {"sound.wav", 13},
		{".png", 0}, {"png", 0}, {"image_png", 6}, {"photo.jpeg", 0}, {"data.bin", 0},
		{"a.bmp", 1}, {"a.tga", 2}, {"a.jpg", 3}, {"a.dds", 4}, {"a.psd", 5}, {"a.pcx", 7},
		{"a.pnm", 8}, {"a.gif", 9}, {"a.tif", 10}, {"a.diz", 11}, {"a.pvr", 12}, {"a.hgr", 15},
	};
	for (const Case& c : cases)
		EXPECT_EQ(io::guessFileFormat(c.name), c.format) << c.name;
}
