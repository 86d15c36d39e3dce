/*
 * Turns a layout text into one packed picture and a chunk file that describes it. The layout is
 * read and checked in full before an image is loaded, so its faults are reported first. The
 * pictures are then loaded, packed, pasted and extruded. Sources, images, sizes and places share
 * one index, which must stay in step.
 */
#include <SheetBuilder.h>
#include <ChunkWriter.h>
#include <Files.h>
#include <PngImage.h>
#include <RectPacker.h>
#include <SourceText.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <set>
#include <vector>

namespace datatool
{

namespace
{

// Sizes, positions and counts are s16 fields of the chunk.
const int MAX_S16 = 32767;

struct SpriteSource
{
	std::string name;
	std::string file;
	int pivotX;
	int pivotY;
	bool centred;
};

} // namespace

void SheetBuilder::build(const std::string& layoutPath, const std::string& imageFolder, const std::string& outPath)
{
	const SourceText layout(layoutPath);
	std::string imageName;
	std::vector<SpriteSource> sources;
	std::set<std::string> names;
	for (const SourceText::Line& line : layout.lines())
	{
		const std::vector<std::string> words = SourceText::words(line);
		if (words[0] == "image" && words.size() == 2)
		{
			// An empty name means no image line has come yet; plainFileName rejects empty names,
			// so the two cannot be confused.
			if (!imageName.empty())
				layout.fail(line, "the sheet has one image");
			imageName = layout.plainFileName(line, words[1]);
		}
		else if (words[0] == "sprite" && (words.size() == 3 || words.size() == 5))
		{
			if (words[1].size() > 255)
				layout.fail(line, "sprite name is too long");
			if (!names.insert(words[1]).second)
				layout.fail(line, "sprite \"" + words[1] + "\" is named twice");
			// Pivots stay 0 for a centred sprite, because its picture size is not known until the
			// image is read.
			SpriteSource s{words[1], words[2], 0, 0, words.size() == 3};
			if (!s.centred)
			{
				s.pivotX = layout.number(line, words[3], -MAX_S16, MAX_S16, "pivot x");
				s.pivotY = layout.number(line, words[4], -MAX_S16, MAX_S16, "pivot y");
			}
			if (sources.size() == MAX_S16)
				layout.fail(line, "too many sprites for one sheet");
			sources.push_back(s);
		}
		else
		{
			layout.fail(line, "expected \"image FILE\" or \"sprite NAME FILE [PIVOTX PIVOTY]\"");
		}
	}
	if (imageName.empty())
		lang::throwError<lang::Exception>(lang::Format("{0}: no \"image\" line", layoutPath.c_str()));
	if (sources.empty())
		lang::throwError<lang::Exception>(lang::Format("{0}: no sprites", layoutPath.c_str()));

	std::vector<PngImage> images;
	std::vector<RectPacker::Size> sizes;
	for (const SpriteSource& s : sources)
	{
		images.push_back(PngImage::read(Files::join(imageFolder, s.file)));
		sizes.push_back(RectPacker::Size{images.back().width(), images.back().height()});
	}
	const RectPacker packer(sizes);

	PngImage sheet(packer.width(), packer.height());
	std::vector<chunk::SpriteRecord> records;
	for (size_t i = 0; i < sources.size(); ++i)
	{
		const SpriteSource& s = sources[i];
		const RectPacker::Place& at = packer.places()[i];
		const int width = images[i].width();
		const int height = images[i].height();
		sheet.paste(images[i], at.x, at.y);
		// Repeats the pasted pixels, so it must follow paste. It reaches one pixel outward, and
		// the packer's GAP of 2 leaves each neighbour its own.
		sheet.extrude(at.x, at.y, width, height);
		// Halves round down: a centred sprite 15 pixels wide gets pivot x 7.
		records.push_back(chunk::SpriteRecord{s.name, at.x, at.y, width, height,
			s.centred ? width / 2 : s.pivotX, s.centred ? height / 2 : s.pivotY});
	}

	// The chunk is written last, so a failed picture write stops before it.
	sheet.write(Files::join(Files::folderOf(outPath), imageName));
	Files::write(outPath, chunk::sheetFile(imageName, records));
}

} // datatool
