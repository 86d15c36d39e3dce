// Writes the seed inputs of every fuzz target into <folder>/<target>/, small
// valid files made with the tests' own fixture writers (and a few damaged
// ones), so the fuzzers start from inputs that reach deep into each parser.
#include <audio/support/SoundFiles.h>
#include <img/support/ImageWriters.h>
#include <img/support/Pictures.h>
#include <support/BundleWriter.h>
#include <ChunkWriter.h>
#include <support/Huffman16Encoder.h>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// main stores its one argument here and then runs one function per family of inputs. Each builds
// its bytes in memory and passes them to seed, which joins this root, the target and the name into
// a path. Layouts that a fixture writer may refuse go through trySeed, which reports the exception
// and carries on; an exception from a direct seed call ends the program. The families share
// nothing but this root, so their order is free, but it must be set before the first of them runs.
std::filesystem::path s_root;

// Missing folders are made and existing ones accepted, so a run can be repeated over the same
// root. A file of the same name is replaced, so names must differ within a target.
void seed(const std::string& target, const std::string& name, const std::string& bytes)
{
	const std::filesystem::path folder = s_root / target;
	std::filesystem::create_directories(folder);
	// Binary mode and an explicit size keep "\r\n" and zero bytes exactly as built.
	std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/** Writes what make returns; a layout the writer refuses is skipped. */
void trySeed(const std::string& target, const std::string& name, const std::function<std::string()>& make)
{
	try
	{
		// make runs before seed is entered, so a refused layout leaves neither a file nor a folder
		// behind.
		seed(target, name, make());
	}
	catch (const std::exception& e)
	{
		// A skipped seed does not change the exit status, so this message is its only trace.
		std::fprintf(stderr, "zo-fuzz-seeds: %s/%s skipped: %s\n", target.c_str(), name.c_str(), e.what());
	}
}

std::string str(const audiotest::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each element becomes one char, so this suits vectors of byte-sized elements; wider ones would
// lose their high bits.
template <class T> std::string str(const std::vector<T>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Crosses the options of each format and puts them into the file name, so a failing input tells
// its layout. The lambdas capture loop variables by reference, which works because trySeed calls
// them before it returns.
void imageSeeds()
{
	using namespace imgtest;
	using gr::SurfaceFormat;
	const Picture colours = gradientPicture(5, 3);
	const Picture reference = referencePicture();

	// Tries 6 x 3 x 2 = 36 layouts, for example "b4_h40_td". One bit per pixel can tell only two
	// colours apart, hence the black and white picture there.
	for (int bits : {1, 4, 8, 16, 24, 32})
		for (int header : {12, 40, 64})
			for (bool topDown : {false, true})
				trySeed("bmp", "b" + std::to_string(bits) + "_h" + std::to_string(header) + (topDown ? "_td" : ""),
					[&] { return bmpFile(bits == 1 ? blackWhitePicture() : colours, bits, header, topDown); });

	// Only depth 8 varies the colour map: 0 means no map and takes the grey picture, the other
	// widths take the coloured one.
	for (int depth : {8, 16, 24, 32})
		for (bool rle : {false, true})
			for (int mapBits : depth == 8 ? std::vector<int>{0, 15, 24, 32} : std::vector<int>{0})
			{
				TgaLayout layout;
				layout.depth = depth;
				layout.rle = rle;
				// Tied to one depth, so both row orders occur without doubling the number of
				// files.
				layout.topDown = depth == 24;
				layout.mapBits = mapBits;
				trySeed("tga", "d" + std::to_string(depth) + (rle ? "_rle" : "") + "_m" + std::to_string(mapBits),
					[&] { return tgaFile(depth == 8 && mapBits == 0 ? greyPicture() : colours, layout); });
			}

	const struct { int colorType; int bitDepth; } pngKinds[] = {
		{0, 1}, {0, 2}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
	for (const auto& kind : pngKinds)
		for (bool interlaced : {false, true})
		{
			PngLayout layout;
			layout.colorType = kind.colorType;
			layout.bitDepth = kind.bitDepth;
			layout.interlaced = interlaced;
			// Palette images always ask for transparency, RGB ones (type 2) only when not
			// interlaced, so RGB is seeded both with and without it.
			layout.trns = kind.colorType == 3 || (kind.colorType == 2 && !interlaced);
			// The bit depth is tested first, so palette images of depth 1 get the two-colour
			// picture as well as grey ones.
			const Picture& picture = kind.bitDepth == 1 ? blackWhitePicture()
				: kind.colorType == 0 ? greyPicture() : kind.colorType == 4 ? greyAlphaPicture() : colours;
			trySeed("png", "c" + std::to_string(kind.colorType) + "_d" + std::to_string(kind.bitDepth) +
				(interlaced ? "_i" : ""), [&] { return pngFile(picture, layout); });
		}

	const SurfaceFormat::SurfaceFormatType dizFormats[] = {SurfaceFormat::A8R8G8B8, SurfaceFormat::R8G8B8,
		SurfaceFormat::R5G6B5, SurfaceFormat::A4R4G4B4, SurfaceFormat::A1R5G5B5, SurfaceFormat::L8};
	for (SurfaceFormat::SurfaceFormatType format : dizFormats)
		for (bool palette : {false, true})
			for (bool compressed : {false, true})
			{
				DizLayout layout;
				layout.format = format;
				layout.palette = palette;
				layout.compressed = compressed;
				trySeed("diz", "f" + std::to_string(format) + (palette ? "_p" : "") + (compressed ? "_z" : ""),
					[&] { return dizFile(format == SurfaceFormat::L8 ? greyPicture() : colours, layout); });
			}

	// The name carries the flags in decimal: 0x10 gives "t16" and 0x8019 gives "t32793", so kinds
	// of equal depth stay apart.
	const struct { uint32_t flags; int bits; } pvrKinds[] = {
		{0x10, 16}, {0x11, 16}, {0x12, 32}, {0x13, 16}, {0x15, 24}, {0x16, 8}, {0x17, 16}, {0x18, 2}, {0x19, 4},
		{0x8019, 4}, {0x1A, 32}, {0x36, 4}};
	for (const auto& kind : pvrKinds)
		for (int mips : {0, 2})
		{
			PvrLayout layout;
			layout.width = 8;
			layout.height = 8;
			layout.mipCount = mips;
			layout.flags = kind.flags;
			layout.bitsPerPixel = kind.bits;
			std::vector<std::string> surfaces;
			// The base level comes on top of the mip count: with mips = 2 the sides are 8, 4 and
			// 2, three surfaces in all.
			for (int level = 0, side = 8; level <= mips; ++level, side /= 2)
			{
				// Block formats store at least one 8 x 8 (2 bits) or 4 x 4 block set.
				const int pixels = kind.bits < 8 ? 64 : side * side;
				std::string bytes;
				// At 16 bits the side-2 level takes 4 * 16 / 8 = 8 bytes; at 4 bits every level
				// takes 64 * 4 / 8 = 32. Adding the level makes the surfaces differ from one
				// another.
				for (int i = 0; i < pixels * kind.bits / 8; ++i)
					bytes += static_cast<char>(i * 37 + level);
				surfaces.push_back(bytes);
			}
			trySeed("pvr", "t" + std::to_string(kind.flags) + "_m" + std::to_string(mips),
				[&] { return pvrFile(layout, surfaces); });
		}
	(void)reference;
}

void huffmanSeeds()
{
	using testsupport::huffman16Encode;
	// A lone symbol, a small alphabet with repeats, the extremes of 16 bits, and a dozen distinct
	// values of which two repeat.
	const std::vector<std::vector<uint16_t>> inputs = {
		{7},
		{1, 2, 1, 1, 3, 1, 2, 1},
		{0, 0xFFFF, 0x8000, 0, 0, 0, 12, 12, 13},
		{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 10, 10, 10, 20},
	};
	for (size_t i = 0; i < inputs.size(); ++i)
		trySeed("huffman16", "h" + std::to_string(i), [&] { return str(huffman16Encode(inputs[i])); });
	std::vector<uint16_t> skewed;
	// Multiples of 17 stand for themselves (17, 34, up to 289, once each) and everything else
	// falls into 0 to 4. A few very frequent symbols beside many rare ones give codes of very
	// different lengths.
	for (int i = 0; i < 300; ++i)
		skewed.push_back(static_cast<uint16_t>(i % 17 == 0 ? i : i % 5));
	trySeed("huffman16", "skewed", [&] { return str(huffman16Encode(skewed)); });
}

// Only index texts are seeded. The first three describe the same entries and differ just in how
// lines end.
void bundleSeeds()
{
	testsupport::BundleWriter writer;
	writer.add("pack.bin", "a.txt", "hello");
	writer.add("pack.bin", "data/b.bin", std::string(40, 'x'), 3);
	writer.add("other.bin", "c", "z");
	testsupport::BundleIndexStyle plain;
	seed("bundle", "plain", writer.indexText(plain));
	testsupport::BundleIndexStyle crlf;
	crlf.lineEnd = "\r\n";
	crlf.blankLines = true;
	seed("bundle", "crlf", writer.indexText(crlf));
	// The separator between records is a comma too, with none after the last, so no line break
	// marks where a record ends.
	testsupport::BundleIndexStyle commas;
	commas.lineEnd = ",";
	commas.finalLineEnd = false;
	seed("bundle", "commas", writer.indexText(commas));
	seed("bundle", "truncated", "pack.bin,a.txt,0\n");
}

void propertySeeds()
{
	seed("properties", "plain", "name = Zo\nwidth = 320\nspeed = 1.5\nenabled = yes\n");
	seed("properties", "comments", "-- settings\ntitle = \"A title\" -- with a comment\n\n  WIDTH=-12;speed=2e3;\n");
	// Repeats a key with another value, and adds the largest signed 32-bit integer and a number
	// that is not finite.
	seed("properties", "repeated", "enabled = true\nenabled = disabled\nwidth = 2147483647\nspeed = nan\n");
	seed("properties", "nokey", "name\nwidth = 1\n");
}

void soundSeeds()
{
	using audiotest::WavWriter;
	for (int channels : {1, 2})
		for (int bits : {8, 16})
			seed("wav", "c" + std::to_string(channels) + "_b" + std::to_string(bits),
				str(WavWriter().fmt(1, channels, 22050, bits).data(audiotest::countingBytes(64 * channels, 50)).bytes()));
	// The three-byte chunk between format and data has an odd length, which RIFF pads to an even
	// one.
	seed("wav", "long_fmt", str(WavWriter().fmt(1, 1, 8000, 16, 18).chunk("LIST", {'a', 'b', 'c'})
		.data(audiotest::countingBytes(30, 30)).bytes()));
	seed("wav", "data_first", str(WavWriter().data(audiotest::countingBytes(16, 16)).fmt(1, 2, 44100, 16).bytes()));
	seed("wav", "b24", str(WavWriter().fmt(1, 2, 48000, 24).data(audiotest::countingBytes(60, 60)).bytes()));
	// The data chunk declares 4000 bytes but carries 4.
	seed("wav", "lying_size", str(WavWriter().fmt(1, 1, 11025, 8).chunk("data", {1, 2, 3, 4}, 4000).bytes()));

	for (int channels : {1, 2})
		for (int rate : {8000, 22050, 44100})
		{
			// An eighth of a second, rounded down: 22050 gives 2756 frames.
			const int frames = rate / 8;
			for (audiotest::Mp3Coding coding : {audiotest::Mp3Coding::ConstantRate,
					 audiotest::Mp3Coding::VariableRateWithHeader})
			{
				const bool vbr = coding == audiotest::Mp3Coding::VariableRateWithHeader;
				trySeed("mp3", "c" + std::to_string(channels) + "_r" + std::to_string(rate) + (vbr ? "_vbr" : ""), [&] {
					return str(audiotest::encodeMp3(audiotest::sineTone16(440, rate, channels, frames, 8000), channels,
						rate, coding));
				});
			}
		}
}

// All files draw on the same records. The compos name sprites from the sprite list, and each
// language holds one text per id in the order of ids, so keep these in step when changing one.
void chunkSeeds()
{
	using namespace datatool::chunk;
	const std::vector<SpriteRecord> sprites = {{"ball", 0, 0, 8, 8, 4, 4}, {"box", 8, 0, 16, 8, 0, 0}};
	const std::vector<GlyphRecord> glyphs = {{'A', 0, 0, 6, 9, 7}, {'z', 6, 0, 5, 7, 5}, {' ', 0, 0, 3, 1, 0}};
	const std::vector<CompoRecord> compos = {{"pair", {{"ball", 0, 0}, {"box", 4, 2}}}, {"lone", {{"box", 0, 0}}}};
	const std::vector<std::string> ids = {"title", "start"};
	const std::vector<Language> languages = {{"en", {"Zo", "Start"}}, {"fi", {"Zo", "Aloita"}}};

	seed("chunk", "sheet", sheetFile("sheet.png", sprites));
	seed("chunk", "sheet_headerless", headerlessSheet("sheet.png", sprites));
	seed("chunk", "font", fontFile("sheet.png", 2, 1, glyphs));
	seed("chunk", "font_headerless", headerlessFont("sheet.png", 2, 1, glyphs));
	seed("chunk", "compo", compoFile(compos));
	seed("chunk", "text", textFile(ids, languages));
	seed("chunk", "text_headerless", headerlessText(ids, languages));
	seed("chunk", "everything", ChunkFile()
		.chunk("SPRT", spritePayload("sheet.png", sprites))
		.chunk("FONT", fontPayload("sheet.png", 2, 1, glyphs))
		.chunk("COMP", compoPayload(compos))
		.chunk("TEXT", textPayload(ids, languages))
		.bytes());
}

void luaSeeds()
{
	seed("luatable", "plain", "name = \"Zo\"\nscore = 1200\nratio = 0.25\nsound = true\n");
	seed("luatable", "nested",
		"levels = {\n\t[1] = {\n\t\tname = \"first\",\n\t\tstars = 3,\n\t},\n\t[2] = {\n\t\tname = \"second\",\n\t},\n}\n"
		"options = {\n\tmusic = false,\n\t[\"odd key\"] = \"x\\n\\\"y\\\"\",\n}\n");
	seed("luatable", "expressions", "a = 1 + 2 * 3\nb = a .. \"!\"\nc = {a, b, {}}\nd = #c\nlocal e = -a\nf = e\n");
	seed("luatable", "empty", "");

	// Scripts that build the table t, saved and read back as a player's file.
	seed("tablesave", "plain", "t = {name = 'Zo', score = 1200, ratio = 0.25, sound = true}");
	seed("tablesave", "nested",
		"t = {levels = {{name = 'first', stars = {1, 2, 3}}, {name = 'second', stars = {}}}, options = {music = false}}");
	// Taking zero and one from locals makes the script compute negative zero, the infinities and
	// NaN as it runs. 2 ^ 53 + 1 rounds back to 2 ^ 53 in a double.
	seed("tablesave", "numbers",
		"local one, zero = 1, 0\n"
		"t = {n = {-zero, zero, one / zero, -one / zero, zero / zero, 1e308, 5e-324, 1 / 3, -2.5e-7, 2 ^ 53 + 1, 1234567}}");
	// Mixes keys that are easily confused when written as text: the string '12', a reserved word,
	// a name followed by a zero byte, and a table as key.
	seed("tablesave", "keys",
		"local one, zero = 1, 0\n"
		"t = {k = {10, 20, [5] = 50, [-1] = 1, [0] = 0, [2.5] = 2, [one / zero] = 'inf', [-one / zero] = 'ninf',\n"
		"  [true] = 't', [false] = 'f', ['12'] = 's', ['a b'] = 1, ['end'] = 2, _G = 3, ['_G\\0'] = 4, [{}] = 5}}");
	seed("tablesave", "strings",
		"t = {s = {'quote \" backslash \\\\ newline \\n return \\r', 'pla\\0yer', string.char(0, 1, 127, 128, 255),\n"
		"  ('ab'):upper() .. ('ab'):reverse()}, code = {f = function() end, 1, function() end, 3}}");
	// Each round refers to the previous table twice and to s once. Followed without regard to
	// sharing, s is met 2n + 1 times after n: 1, 3, 7, up to 127 after six rounds, though it
	// exists once.
	seed("tablesave", "shared",
		"local s = {1, {a = 'x'}} local l = s for i = 1, 6 do l = {l, k = l, s} end t = {shared = l}");
	seed("tablesave", "many",
		"local list, names = {}, {} for i = 1, 2000 do list[i] = i * 0.25 names['n' .. i] = {i, tostring(i)} end\n"
		"t = {list = list, names = names}");
}

void httpSeeds()
{
	seed("http", "length", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nContent-Type: text/plain\r\n\r\nhello world");
	// Three chunks of 5, 1 and 5 bytes make "hello world"; the second has an extension and a
	// trailer line follows the last.
	seed("http", "chunked",
		"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n1;ext=1\r\n \r\n5\r\nworld\r\n0\r\nX: y\r\n\r\n");
	seed("http", "until_close", "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\nbody to the end");
	seed("http", "not_found", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
	seed("http", "redirect", "HTTP/1.1 301 Moved\r\nLocation: http://127.0.0.1/\r\n\r\n");
	seed("http", "folded", "HTTP/1.1 204 No Content\r\ncontent-length:   0  \r\n\r\n");
}

// Reads the whole file unchanged; one that cannot be opened gives an empty string, and so an empty
// seed.
std::string demoFile(const std::string& name)
{
	std::ifstream in(std::string(ZO_DEMO_DATA_DIR) + "/" + name, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void levelSeeds()
{
	seed("levelanswer", "level",
		"url,http://127.0.0.1:8080/levels/2026-12-14.lua,today,2026-12-14,seconds-to-next,3600,uid,a1b2");
	seed("levelanswer", "error", "error,1,error-message,No level today,seconds-to-next,-5");
	// The zero byte is appended as a char, since a literal holding it would be cut there when
	// turned into a string.
	seed("levelanswer", "numbers", std::string("seconds-to-next,1e30,error,nan,today,../x") + '\0' + "url,after the end");
	// Three fields, so the last key has no value.
	seed("levelanswer", "odd", "url,http://127.0.0.1/a,today");
	seed("level", "level1", demoFile("levels/level1.lua"));
	seed("level", "level2", demoFile("levels/level2.lua"));
	seed("level", "small",
		"theme = \"meadow\"\ncounts = {balls = 2}\nworld = {\n\tbox = {definition = \"woodBox\", x = 3, y = -1, angle = 0.5},\n}\n"
		"joints = {{type = 1, end1 = \"box\", end2 = \"ground\", x1 = 0, y1 = 0, x2 = 3, y2 = -4}}\n");
	// This loop never ends by itself and the next script asks for a billion tables, so the two
	// press on running time and memory rather than on parsing.
	seed("level", "loop", "n = 0\nwhile true do n = n + 1 end\n");
	seed("level", "grow", "t = {}\nfor i = 1, 1e9 do t[i] = {i} end\n");
}

}

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: zo-fuzz-seeds <folder>\n");
		return 2;
	}
	s_root = argv[1];
	imageSeeds();
	huffmanSeeds();
	bundleSeeds();
	propertySeeds();
	soundSeeds();
	chunkSeeds();
	luaSeeds();
	httpSeeds();
	levelSeeds();
	return 0;
}
