// The masked sprite batch through the GL back end: each quad is drawn in the shape
// of its sprite with the picture of its own mask, the mask stays fixed in the world
// while the view scrolls, and quads off the screen are never queued.
#include "support/GameView.h"

#include <MaskedImage.h>

#include <game/SpriteSheet.h>
#include <gr/RenderState2D.h>

using gametest::BLACK;
using gametest::BLUE;
using gametest::GREEN;
using gametest::RED;

namespace
{

class MaskedImageTest : public gametest::GameViewTest
{
protected:
	lang::Ptr<MaskedImage> masked;

	void SetUp() override
	{
		GameViewTest::SetUp();
		masked = new MaskedImage(context);
	}

	void TearDown() override
	{
		masked = nullptr;
		GameViewTest::TearDown();
	}

	lang::Ptr<gr::Image> solid(int width, int height, const gametest::Rgb& colour)
	{
		return gametest::glImage(context, gametest::picture(width, height, [&](int, int) { return gametest::argbOf(colour); }));
	}

	/** A sheet of one 16 x 16 sprite, opaque on one half and transparent on the other. */
	lang::Ptr<game::SpriteSheet> halfSheet(bool leftOpaque)
	{
		return new game::SpriteSheet(gametest::glImage(context, gametest::picture(16, 16, [=](int x, int) {
			return (x < 8) == leftOpaque ? 0xFFFFFFFFu : 0u;
		})));
	}
};

} // namespace

TEST_F(MaskedImageTest, EveryQuadKeepsItsOwnMaskAndSheet)
{
	lang::Ptr<gr::Image> redMask = solid(16, 16, RED);
	lang::Ptr<gr::Image> blueMask = solid(16, 16, BLUE);
	lang::Ptr<game::SpriteSheet> left = halfSheet(true);
	lang::Ptr<game::SpriteSheet> right = halfSheet(false);
	game::Sprite* leftHalf = left->createSprite("left", 0, 0, 16, 16, 0, 0);
	game::Sprite* rightHalf = right->createSprite("right", 0, 0, 16, 16, 0, 0);

	masked->add(20.f, 20.f, redMask, leftHalf);
	masked->add(60.f, 20.f, blueMask, leftHalf);
	masked->add(100.f, 20.f, blueMask, rightHalf);
	EXPECT_EQ(3, masked->size());
	masked->render();
	EXPECT_EQ(0, masked->size());

	gametest::expectSpots(frame(), {{23, 27, RED}, {32, 27, BLACK}, {63, 27, BLUE}, {72, 27, BLACK}, {103, 27, BLACK},
		{112, 27, BLUE}, {19, 27, BLACK}});
}

TEST_F(MaskedImageTest, TheMaskStaysInPlaceWhileTheViewScrolls)
{
	// Left half red, right half green, in world pixels 0 to 31.
	lang::Ptr<gr::Image> mask = gametest::glImage(context, gametest::picture(32, 16, [](int x, int) {
		return x < 16 ? 0xFFFF0000u : 0xFF00FF00u;
	}));
	lang::Ptr<game::SpriteSheet> sheet = halfSheet(true);
	game::Sprite* sprite = sheet->createSprite("whole", 0, 0, 8, 16, 0, 0);

	gr::RenderState2D& state = context->getRenderState2D();
	masked->add(0.f, 20.f, mask, sprite);
	// Scrolled 16 pixels: the sprite at world x 16 shows on screen where the first one does.
	state.translation = math::float2(-16.f, 0.f);
	masked->add(16.f, 60.f, mask, sprite);
	masked->render();
	state = gr::RenderState2D();

	gametest::expectSpots(frame(), {{4, 27, RED}, {4, 67, GREEN}});
}

TEST_F(MaskedImageTest, QuadsWhollyOffTheScreenAreNotQueued)
{
	lang::Ptr<gr::Image> mask = solid(16, 16, RED);
	lang::Ptr<game::SpriteSheet> sheet = halfSheet(true);
	game::Sprite* sprite = sheet->createSprite("s", 0, 0, 16, 16, 0, 0);
	const struct
	{
		float x, y;
		bool queued;
	} cases[] = {
		{-17.f, 20.f, false}, {-16.f, 20.f, true}, {159.f, 20.f, true}, {160.f, 20.f, false},
		{20.f, -16.f, false}, {20.f, -15.f, true}, {20.f, 120.f, true}, {20.f, 121.f, false},
	};
	for (const auto& c : cases)
	{
		masked->add(c.x, c.y, mask, sprite);
		EXPECT_EQ(c.queued ? 1 : 0, masked->size()) << c.x << "," << c.y;
		masked->render();
	}
	// Nothing to draw with: nothing is queued.
	masked->add(20.f, 20.f, nullptr, sprite);
	masked->add(20.f, 20.f, mask, nullptr);
	EXPECT_EQ(0, masked->size());
	masked->render();
}

TEST_F(MaskedImageTest, QueuedQuadsHoldTheirImagesUntilRendered)
{
	// The mask and the sheet go between the add and the render: the quad still shows them.
	lang::Ptr<gr::Image> mask = solid(16, 16, GREEN);
	lang::Ptr<game::SpriteSheet> sheet = halfSheet(true);
	masked->add(20.f, 20.f, mask, sheet->createSprite("left", 0, 0, 16, 16, 0, 0));
	mask = nullptr;
	sheet = nullptr;
	masked->render();
	gametest::expectSpots(frame(), {{23, 27, GREEN}, {32, 27, BLACK}});
}
