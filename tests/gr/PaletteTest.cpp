/*
 * Checks storing, reading back, range refusal and use of palette entries through gr::EGL_Palette.
 * The tests start from an opaque grey ramp in which entry i has the value i in red, green and
 * blue, so a misplaced or altered entry shows up by its number. Changes go in through setEntries
 * and come back through getEntries, each converting between the caller's format and the palette's
 * own.
 */
#include <gr/GraphicsException.h>
#include <gr/ogles/EGL_Palette.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{

using gr::SurfaceFormat;

lang::Ptr<gr::EGL_Palette> greyPalette(int entries)
{
	lang::Ptr<gr::EGL_Palette> palette = new gr::EGL_Palette(entries);
	std::vector<uint32_t> colours;
	for (int i = 0; i < entries; ++i)
		colours.push_back(0xFF000000u | uint32_t(i) * 0x010101u);
	palette->setEntries(0, colours.data(), SurfaceFormat::A8R8G8B8, entries);
	return palette;
}

std::vector<uint32_t> entriesOf(gr::EGL_Palette& palette)
{
	std::vector<uint32_t> out(size_t(palette.entries()));
	palette.getEntries(0, out.data(), SurfaceFormat::A8R8G8B8, palette.entries());
	return out;
}

TEST(PaletteTest, SetEntriesConvertsIntoTheChosenEntries)
{
	lang::Ptr<gr::EGL_Palette> palette = greyPalette(16);
	EXPECT_EQ(16, palette->entries());
	EXPECT_EQ(gr::ContextObject::CLASSID_PALETTE, palette->classId());
	// Five bits of red expand to 0xF8, not 0xFF, and the missing alpha becomes opaque, hence
	// 0xFFF80000 for entry 2.
	const uint16_t red = 0xF800;
	palette->setEntries(2, &red, SurfaceFormat::R5G6B5, 1);
	const std::vector<uint32_t> entries = entriesOf(*palette);
	for (int i = 0; i < 16; ++i)
	{
		const uint32_t expected = i == 2 ? 0xFFF80000u : 0xFF000000u | uint32_t(i) * 0x010101u;
		EXPECT_EQ(expected, entries[size_t(i)]) << "entry " << i;
	}
}

TEST(PaletteTest, GetEntriesOffsetsTheDestinationNotThePalette)
{
	lang::Ptr<gr::EGL_Palette> palette = greyPalette(16);
	// The 0xDEADBEEF filler shows which slots are written: start 2 with count 3 puts entries 0 to
	// 2 into slots 2 to 4.
	std::vector<uint32_t> buffer(6, 0xDEADBEEF);
	palette->getEntries(2, buffer.data(), SurfaceFormat::A8R8G8B8, 3);
	EXPECT_EQ((std::vector<uint32_t>{0xDEADBEEF, 0xDEADBEEF, 0xFF000000, 0xFF010101, 0xFF020202, 0xDEADBEEF}), buffer);

	// Other formats convert on the way out.
	std::vector<uint16_t> shorts(3, 0);
	palette->getEntries(1, shorts.data(), SurfaceFormat::A4R4G4B4, 2);
	// Greys 0x00 and 0x01 both truncate to 0 in four bits, leaving only the opaque alpha nibble.
	EXPECT_EQ((std::vector<uint16_t>{0, 0xF000, 0xF000}), shorts);
}

TEST(PaletteTest, RefusesEntriesOutsideThePalette)
{
	lang::Ptr<gr::EGL_Palette> palette = greyPalette(16);
	// Seventeen elements, so the array itself is long enough for the oversized request below.
	uint32_t colours[17] = {};
	EXPECT_THROW(palette->setEntries(15, colours, SurfaceFormat::A8R8G8B8, 2), gr::GraphicsException);
	EXPECT_THROW(palette->setEntries(-1, colours, SurfaceFormat::A8R8G8B8, 1), gr::GraphicsException);
	EXPECT_THROW(palette->getEntries(0, colours, SurfaceFormat::A8R8G8B8, 17), gr::GraphicsException);
	EXPECT_THROW(gr::EGL_Palette(-1), gr::GraphicsException);
	// Nothing was written.
	EXPECT_EQ(0xFF0F0F0Fu, entriesOf(*palette)[15]);
}

TEST(PaletteTest, PaletteFeedsAPalettedConversion)
{
	lang::Ptr<gr::EGL_Palette> palette = greyPalette(16);
	std::vector<uint32_t> colours(16);
	palette->getEntries(0, colours.data(), SurfaceFormat::A8R8G8B8, 16);
	// P4 sources are read high nibble first, so these bytes select entries 5, 10, 0 and 15.
	const uint8_t indices[2] = {0x5A, 0x0F};
	uint32_t out[4];
	SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(out, SurfaceFormat(), nullptr, SurfaceFormat::P4, indices,
		SurfaceFormat::A8R8G8B8, palette->data(), 4);
	EXPECT_EQ((std::vector<uint32_t>{colours[5], colours[10], colours[0], colours[15]}), std::vector<uint32_t>(out, out + 4));
}

} // namespace
