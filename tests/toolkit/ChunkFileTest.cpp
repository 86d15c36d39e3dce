// The container steps every chunk-file reader shares: magic, length, chunk
// walking, versions, and the checks that keep damaged files from moving the
// reading position outside the data.
#include <DrawingContext.h>
#include <ToolkitTest.h>
#include <game/BitmapFont.h>
#include <game/CompoSpriteSet.h>
#include <game/SpriteProvider.h>
#include <game/SpriteSheet.h>
#include <game/TextGroupSet.h>
#include <io/IOException.h>
#include <lang/Ptr.h>
#include <ChunkWriter.h>
#include <filesystem>

using namespace datatool::chunk;
using toolkittest::errorOf;
using toolkittest::str;

namespace
{

// The widths differ, 8 and 16, so a test can tell which record it got.
const std::vector<SpriteRecord> s_sprites = {{"ball", 0, 0, 8, 8, 4, 4}, {"box", 8, 0, 16, 8, 0, 0}};

// Stands in where a compo sprite set needs a provider; the files read with it hold no compo
// sprites, so it has nothing to find.
struct NoSprites : public game::SpriteProvider
{
	game::Sprite* getSprite(const lang::String&) override { return nullptr; }
};

class ChunkFileTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;
	lang::Ptr<toolkittest::DrawingContext> context = new toolkittest::DrawingContext();

	// The sprite payloads name sheet.png, which has to lie beside file.dat.
	void SetUp() override { folder.write("sheet.png", "picture"); }

	// Each call replaces the same file, so the path in the expected messages stays the same from
	// case to case.
	lang::String write(const std::string& bytes) { return str(folder.write("file.dat", bytes)); }

	std::string malformed() const { return "Malformed ZO3D file: " + folder.file("file.dat"); }

	lang::Ptr<game::SpriteSheet> sheet(const lang::String& name) { return new game::SpriteSheet(context, name); }
};

TEST_F(ChunkFileTest, BareContainerGivesEmptyResults)
{
	// The container's header alone is 8 bytes, the magic and the length, with no chunk after it.
	const lang::String name = write(ChunkFile().bytes());
	ASSERT_EQ(8, static_cast<int>(ChunkFile().bytes().size()));

	lang::Ptr<game::SpriteSheet> s = sheet(name);
	EXPECT_EQ(nullptr, s->getImage());
	EXPECT_EQ(0, s->getSprites().size());

	lang::Ptr<game::BitmapFont> font = new game::BitmapFont(context, name);
	EXPECT_EQ(0, font->getMaxAscending());

	NoSprites provider;
	lang::Ptr<game::CompoSpriteSet> set = new game::CompoSpriteSet(name, &provider);
	EXPECT_EQ(0, set->getCompoSprites().size());

	lang::Ptr<game::TextGroupSet> texts = new game::TextGroupSet(name);
	texts->loadLocaleCodes();
	EXPECT_EQ(0, texts->getLocaleCodes().size());
}

TEST_F(ChunkFileTest, DamagedContainersAreRefused)
{
	const std::string sprt = spritePayload("sheet.png", s_sprites);
	const std::string fullChunk = ChunkFile().chunk("SPRT", sprt).bytes();
	struct Case
	{
		const char* what;
		std::string bytes;
	};
	// The declared length leaves out the 8 header bytes, so the file's size less 7 is one more
	// than the data holds. In the chunk cases the container's length is left as written by default
	// and the third argument replaces the chunk's own size.
	const Case cases[] = {
		{"length one past the data", ChunkFile().chunk("SPRT", sprt).bytes(static_cast<int64_t>(fullChunk.size()) - 7)},
		{"length with the top bit set", ChunkFile().chunk("SPRT", sprt).bytes(0x80000000LL)},
		{"negative chunk size", ChunkFile().chunk("JUNK", "abcd", -2).bytes()},
		{"other chunk running past the end", ChunkFile().chunk("JUNK", "abcd", 400).bytes()},
		{"own chunk running past the end", ChunkFile().chunk("SPRT", sprt, 4000).bytes()},
	};
	for (const Case& c : cases)
	{
		const lang::String name = write(c.bytes);
		// Comparing the whole message also catches a reader that fails for another reason, such as
		// running out of data.
		EXPECT_EQ(malformed(), errorOf([&] { sheet(name); })) << c.what;
	}
}

TEST_F(ChunkFileTest, EveryReaderRefusesALengthBeyondTheData)
{
	// The data is an 8-byte chunk header and 4 bytes of payload, 12 in all, so 13 is the smallest
	// length that is too large.
	const lang::String name = write(ChunkFile().chunk("JUNK", "abcd").bytes(13));
	NoSprites provider;
	EXPECT_EQ(malformed(), errorOf([&] { lang::Ptr<game::BitmapFont> f = new game::BitmapFont(context, name); }));
	EXPECT_EQ(malformed(), errorOf([&] { lang::Ptr<game::CompoSpriteSet> s = new game::CompoSpriteSet(name, &provider); }));
	// Made outside the check, because the refusal is expected from loadLocaleCodes, which reads
	// the chunks.
	lang::Ptr<game::TextGroupSet> texts = new game::TextGroupSet(name);
	EXPECT_EQ(malformed(), errorOf([&] { texts->loadLocaleCodes(); }));
}

TEST_F(ChunkFileTest, TextReadersTakeANegativeLength)
{
	const std::string text = textPayload({"hello"}, {{"en", {"Hello"}}});
	// As a signed 32-bit number this length is negative. The sprite sheet refuses the same value
	// in DamagedContainersAreRefused, while the text set must still find its chunk.
	const lang::String name = write(ChunkFile().chunk("TEXT", text).bytes(0x80000000LL));
	lang::Ptr<game::TextGroupSet> texts = new game::TextGroupSet(name);
	texts->loadLocaleCodes();
	ASSERT_EQ(1, texts->getLocaleCodes().size());
	EXPECT_EQ(str("Hello"), texts->loadTextGroup("en")->get("hello"));
}

TEST_F(ChunkFileTest, OtherChunksAreSkippedBySize)
{
	// Unknown chunks stand before and after the sheet's own, one of them empty, so a skip that is
	// off by even a byte would lose the SPRT chunk or trip over what follows it.
	const std::string bytes = ChunkFile()
		.chunk("JUNK", "0123456789")
		.chunk("SPRT", spritePayload("sheet.png", s_sprites))
		.chunk("MORE", "")
		.chunk("LAST", "xyz")
		.bytes();
	lang::Ptr<game::SpriteSheet> s = sheet(write(bytes));
	EXPECT_EQ(2, s->getSprites().size());
	ASSERT_NE(nullptr, s->getSprite("box"));
	EXPECT_EQ(16, s->getSprite("box")->getWidth());
}

TEST_F(ChunkFileTest, OwnChunkOfAnotherVersionIsNotRead)
{
	// The 8 bytes after the version are taken as the next chunk header, here
	// a whole SPRT chunk of version 1 hidden inside the version-2 one.
	const std::string inner = ChunkFile().chunk("SPRT", spritePayload("sheet.png", {s_sprites[1]})).bytes().substr(8);
	Bytes v2;
	v2.s16(2).raw(inner);
	const std::string bytes = ChunkFile().chunk("SPRT", v2.str()).bytes();
	// A reader that skipped the outer chunk by its size would end with no sprites at all.
	lang::Ptr<game::SpriteSheet> s = sheet(write(bytes));
	EXPECT_EQ(1, s->getSprites().size());
	EXPECT_NE(nullptr, s->getSprite("box"));
	EXPECT_EQ(nullptr, s->getSprite("ball"));
}

TEST_F(ChunkFileTest, HeaderlessLayoutsAreReadFromTheStart)
{
	// Without magic and length, the sheet's fields begin at the first byte.
	lang::Ptr<game::SpriteSheet> s = sheet(write(headerlessSheet("sheet.png", s_sprites)));
	EXPECT_EQ(2, s->getSprites().size());

	NoSprites provider;
	// Compo sprite sets have no such layout: a bare payload, even one with no entries, is refused
	// as malformed.
	const lang::String name = write(compoPayload({}));
	EXPECT_EQ(malformed(), errorOf([&] { lang::Ptr<game::CompoSpriteSet> c = new game::CompoSpriteSet(name, &provider); }));
}

TEST_F(ChunkFileTest, DataEndingInsideAFieldNamesTheFile)
{
	// The chunk's size matches its bytes; only the last record is cut short.
	const std::string payload = spritePayload("sheet.png", s_sprites);
	const std::string cut = payload.substr(0, payload.size() - 3);
	// The headerless layout has no sizes to check against, so cutting it after 20 bytes shows that
	// the field reads themselves notice the end.
	const std::string layouts[] = {ChunkFile().chunk("SPRT", cut).bytes(), headerlessSheet("sheet.png", s_sprites).substr(0, 20)};
	for (const std::string& bytes : layouts)
	{
		const lang::String name = write(bytes);
		EXPECT_EQ("Unexpected end of file in " + folder.file("file.dat") + ".", errorOf([&] { sheet(name); }));
	}
}

TEST_F(ChunkFileTest, ShortReadOfTheFileIsAnError)
{
	// Kernel attribute files report a size of a whole page but deliver a few
	// bytes: the reader must not parse the missing part as zeros.
	const char* attribute = "/sys/devices/system/cpu/online";
	// With an error_code, a machine that lacks the attribute skips the test instead of failing it
	// with an exception.
	std::error_code error;
	const auto reported = std::filesystem::file_size(attribute, error);
	if (error || reported < 8)
		GTEST_SKIP() << attribute << " is not there to read";
	// The message gives the size the file system reported, since that is how much the reader asked
	// for.
	EXPECT_EQ("Failed to read " + std::to_string(reported) + " bytes from " + attribute, errorOf([&] { sheet(attribute); }));
}

TEST_F(ChunkFileTest, MissingFileFailsToOpen)
{
	// Nothing writes this name, and the folder is new for each test, so the file cannot exist.
	const std::string path = folder.file("none.dat");
	EXPECT_EQ("Failed to open " + path, errorOf([&] { sheet(str(path)); }));
}

} // namespace
