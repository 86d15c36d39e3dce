// A ZO3D chunk data file (or one of the older headerless layouts) read by each
// of the toolkit's readers: sprite sheet, bitmap font, composite sprites and
// texts. The file sits in a scratch folder beside an image "sheet.png", so
// the sheet and font readers get past their image.
#include <game/BitmapFont.h>
#include <game/CompoSpriteSet.h>
#include <game/Sprite.h>
#include <game/SpriteProvider.h>
#include <game/SpriteSheet.h>
#include <game/TextGroup.h>
#include <game/TextGroupSet.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>
#include <support/TempFolder.h>
#include <toolkit/support/DrawingContext.h>
#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

/** The sprites of the sheet read from the same file, when there is one. */
class SheetSprites : public game::SpriteProvider
{
public:
	lang::Ptr<game::SpriteSheet> sheet;

	game::Sprite* getSprite(const lang::String& name) override { return sheet ? sheet->getSprite(name) : nullptr; }
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static testsupport::TempFolder s_folder;
	static const std::string s_image = s_folder.write("sheet.png", "picture");
	static lang::Ptr<toolkittest::DrawingContext> s_context = new toolkittest::DrawingContext();
	const lang::String name = s_folder.write("file.dat", std::string(reinterpret_cast<const char*>(data), size)).c_str();

	SheetSprites sprites;
	try
	{
		sprites.sheet = new game::SpriteSheet(s_context, name);
	}
	catch (const lang::Exception&)
	{
	}
	try
	{
		lang::Ptr<game::BitmapFont> font = new game::BitmapFont(s_context, name);
		font->getStringWidth("Az 09", 0, 5);
	}
	catch (const lang::Exception&)
	{
	}
	try
	{
		lang::Ptr<game::CompoSpriteSet> compos = new game::CompoSpriteSet(name, &sprites);
	}
	catch (const lang::Exception&)
	{
	}
	try
	{
		lang::Ptr<game::TextGroupSet> texts = new game::TextGroupSet(name);
		texts->loadLocaleCodes();
		const lang::Array<lang::String> codes = texts->getLocaleCodes();
		for (int i = 0; i < codes.size(); ++i)
		{
			try
			{
				game::TextGroup* group = texts->loadTextGroup(codes[i]);
				if (group)
					group->get("title");
			}
			catch (const lang::Exception&)
			{
			}
		}
	}
	catch (const lang::Exception&)
	{
	}
	s_context->draws.clear();
	s_context->loadedImages.clear();
	return 0;
}
