/*
 * Draws rectangles, lines and images through the 2D interface of gr::EGL_Context and checks which
 * pixels they light, which shapes are dropped, and how clipping, blending and object lifetimes
 * behave. Shapes are collected in a batch and reach GL at present, so tests call it before reading
 * pixels or counting draw calls. The render state counts as it was when a shape was drawn, which
 * is why many tests reset it before present. Expected points are logical ones, and at() turns them
 * to device pixels for the current orientation.
 */
#include "GLTest.h"

#include <gr/Image.h>
#include <gr/Primitive.h>
#include <gr/RenderState2D.h>
#include <gr/Shader.h>
#include <gr/Texture.h>
#include <gr/VertexFormat.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_createContext.h>
#include <lang/Ptr.h>
#include <math/float2.h>
#include <math/float4.h>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

using gltest::GLCallLog;
using gltest::GLTest;
using gltest::Pixel;

namespace
{

const Pixel BLACK{0, 0, 0, 255};
const Pixel RED{255, 0, 0, 255};
const Pixel GREEN{0, 255, 0, 255};
const Pixel BLUE{0, 0, 255, 255};
const Pixel WHITE{255, 255, 255, 255};
/** Stands for a pixel that a test does not look at. */
const Pixel ANY{-1, -1, -1, -1};

/** A logical point of the rotated screen. */
struct Point
{
	int x;
	int y;
};

// Holds one context per test, on a black screen at orientation 0. A test that needs another
// orientation replaces the context through useOrientation.
class EGL_Draw2DTest : public GLTest
{
protected:
	lang::Ptr<gr::EGL_Context> m_context;

	void SetUp() override
	{
		GLTest::SetUp();
		useOrientation(0);
	}

	// Releases the context before the base class takes down what it set up, the reverse of SetUp.
	void TearDown() override
	{
		m_context = nullptr;
		GLTest::TearDown();
	}

	void useOrientation(int orientation)
	{
		// The old context goes before the new one is made, so the two do not exist at once.
		m_context = nullptr;
		m_context = static_cast<gr::EGL_Context*>(gr::EGL_createContext(DEVICE_WIDTH, DEVICE_HEIGHT,
			static_cast<gr::Context::OrientationType>(orientation), nullptr));
		// Opaque black is the background that every BLACK expectation relies on.
		m_context->clear(0xFF000000, true, true, false);
	}

	/** The pixel under a logical point of the current orientation. */
	Pixel at(Point p) const
	{
		// These are the logical sides: at a quarter turn H is the device's width. Logical (0, 0)
		// at ORIENTATION_90 thus reads device pixel (H - 1, 0), the top right corner.
		const int W = m_context->width();
		const int H = m_context->height();
		switch (m_context->orientation())
		{
		case gr::Context::ORIENTATION_90: return devicePixel(H - 1 - p.y, p.x);
		case gr::Context::ORIENTATION_180: return devicePixel(W - 1 - p.x, H - 1 - p.y);
		case gr::Context::ORIENTATION_270: return devicePixel(p.y, W - 1 - p.x);
		default: return devicePixel(p.x, p.y);
		}
	}

	/** An image of one colour per texel, rows top-down, bytes red, green, blue, alpha. */
	lang::Ptr<gr::Image> makeImage(int width, int height, const std::vector<Pixel>& texels,
		gr::SurfaceFormat::SurfaceFormatType format = gr::SurfaceFormat::R5G6B5)
	{
		// The image is created empty and filled by blt, which converts the bytes to the format.
		// The default R5G6B5 has no alpha, but keeps channels of 0 and 255 exact, so pure colours
		// can be compared without a tolerance.
		lang::Ptr<gr::Image> image = m_context->createImage(width, height, 0, format, nullptr);
		std::vector<unsigned char> bytes;
		for (const Pixel& p : texels)
			for (int c : p)
				bytes.push_back(static_cast<unsigned char>(c));
		// width * 4 is the length of one source row in bytes.
		image->blt(0, 0, bytes.data(), width * 4, 0, width, height, gr::SurfaceFormat::A8B8G8R8, nullptr,
			gr::SurfaceFormat());
		return image;
	}

	/** Two red columns, then two blue, in a 4 x 4 image whose texture is exactly as large. */
	lang::Ptr<gr::Image> redAndBlueColumns()
	{
		std::vector<Pixel> texels;
		for (int y = 0; y < 4; ++y)
			for (int x = 0; x < 4; ++x)
				texels.push_back(x < 2 ? RED : BLUE);
		return makeImage(4, 4, texels);
	}

	lang::Ptr<gr::Image> solidImage(int width, int height, const Pixel& colour,
		gr::SurfaceFormat::SurfaceFormatType format = gr::SurfaceFormat::R5G6B5)
	{
		return makeImage(width, height, std::vector<Pixel>(static_cast<size_t>(width * height), colour), format);
	}

	/** The vertices of the last image batch, read back from the context's pooled primitive. */
	std::vector<math::float4> lastImageBatch(gr::VertexFormat::DataType dt, int count)
	{
		// The format has to be the one that image batches use, position and one texture
		// coordinate, for the pool to hand back the same primitive. Call this after present and
		// before anything else is drawn, with six vertices for each image.
		gr::VertexFormat format;
		format.addPosition(gr::VertexFormat::DF_V3_32);
		format.addTextureCoordinate(gr::VertexFormat::DF_V2_32);
		gr::Primitive* primitive = m_context->getDynamicPrimitive(gr::Primitive::PRIM_TRI, format, count, 0);
		std::vector<math::float4> out(static_cast<size_t>(count));
		primitive->getVertexData(dt, 0, out.data(), count);
		return out;
	}

	// Flushes the batch and counts the draw calls that it took; a shape that was dropped earlier
	// gives 0. The log is cleared first, so calls made while drawing do not count.
	int drawCallsOfPresent()
	{
		GLCallLog::clear();
		m_context->present();
		return GLCallLog::count("glDrawArrays");
	}
};

// right and bottom are the first pixels outside, so {4, 6, 14, 14} is 10 wide and 8 high.
struct Box
{
	int left, top, right, bottom;
};

/** Pixels just inside each edge of the box lit, pixels just outside dark. */
void expectBox(const EGL_Draw2DTest* test, const std::function<Pixel(Point)>& at, const Box& b, const Pixel& colour)
{
	// Probes the middle of each edge. For {4, 6, 14, 14} that is (4, 10), (13, 10), (9, 6) and (9,
	// 13) lit, with (3, 10), (14, 10), (9, 5) and (9, 14) dark.
	const int midX = (b.left + b.right) / 2;
	const int midY = (b.top + b.bottom) / 2;
	const Point inside[] = {{b.left, midY}, {b.right - 1, midY}, {midX, b.top}, {midX, b.bottom - 1}};
	const Point outside[] = {{b.left - 1, midY}, {b.right, midY}, {midX, b.top - 1}, {midX, b.bottom}};
	for (const Point& p : inside)
		EXPECT_EQ(at(p), colour) << "inside at " << p.x << "," << p.y;
	for (const Point& p : outside)
	{
		// A box at the left or top border has no pixel beyond it. The other two borders are not
		// checked, so a box must end before them.
		if (p.x < 0 || p.y < 0)
			continue;
		EXPECT_EQ(at(p), BLACK) << "outside at " << p.x << "," << p.y;
	}
}

} // namespace

TEST_F(EGL_Draw2DTest, RectanglesLandOnTheirPixels)
{
	struct Case
	{
		const char* name;
		std::function<void(gr::RenderState2D&)> state;
		int x, y, w, h;
		Box box;
	};
	const Case cases[] = {
		{"plain", [](gr::RenderState2D&) {}, 4, 6, 10, 8, {4, 6, 14, 14}},
		{"scaled about the screen origin, translation scaled too",
			[](gr::RenderState2D& s) {
				// The translation is added before scaling: (0 + 3) · 2 = 6 is the left edge, and 5
				// · 2 = 10 the width.
				s.scale = math::float2(2.f, 2.f);
				s.translation = math::float2(3.f, 0.f);
			},
			0, 0, 5, 5, {6, 0, 16, 10}},
		{"turned a quarter about its centre",
			[](gr::RenderState2D& s) {
				// The pivot counts from the rectangle's own corner, so the centre is (16, 22).
				// Turned about it, 12 x 4 becomes 4 x 12, from (14, 16) to (18, 28).
				s.pivot = math::float2(6.f, 2.f);
				s.rotation[0][0] = 0.f;
				s.rotation[0][1] = 1.f;
				s.rotation[1][0] = -1.f;
				s.rotation[1][1] = 0.f;
				s.angle = static_cast<float>(M_PI / 2);
			},
			10, 20, 12, 4, {14, 16, 18, 28}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		m_context->clear(0xFF000000, true, false, false);
		gr::RenderState2D state;
		c.state(state);
		m_context->setRenderState2D(state);
		m_context->fillRect2D(0xFFFF0000, c.x, c.y, c.w, c.h);
		// Reset before present: the rectangle must already have taken the state with it.
		m_context->setRenderState2D(gr::RenderState2D());
		m_context->present();
		expectBox(this, [this](Point p) { return at(p); }, c.box, RED);
	}
}

// At x = -10 the right edge lies on the left border and the shape stays; at -11 it goes. At y =
// -10 the bottom lies on the top border, which drops all but the unturned image. At y = H it is
// the other way round.
TEST_F(EGL_Draw2DTest, ShapesWhollyOffScreenAreDroppedBeforeTheBatcher)
{
	const int W = DEVICE_WIDTH;
	const int H = DEVICE_HEIGHT;
	struct Case
	{
		int x, y;
		/** Rectangles, lines, tiled rectangles and turned images test all corners alike. */
		int shape;
		/** Unturned images test the edges with their own bounds. */
		int image;
	};
	// A 10 x 10 shape. Only strictly left of the left border drops it, while lying on the right
	// border does; vertically the shapes differ in which border is inclusive.
	const Case cases[] = {{-10, 0, 1, 1}, {-11, 0, 0, 0}, {W - 1, 0, 1, 1}, {W, 0, 0, 0}, {0, -9, 1, 1},
		{0, -10, 0, 1}, {0, -11, 0, 0}, {0, H - 1, 1, 1}, {0, H, 1, 0}, {0, H + 1, 0, 0}};
	lang::Ptr<gr::Image> image = solidImage(10, 10, RED);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
		m_context->fillRect2D(0xFFFF0000, c.x, c.y, 10, 10);
		EXPECT_EQ(drawCallsOfPresent(), c.shape) << "rectangle";
		// The ends span the same 10 x 10 box as the rectangle, so the same borders apply.
		m_context->drawLine2D(0xFFFF0000, c.x, c.y, c.x + 10, c.y + 10, 1);
		EXPECT_EQ(drawCallsOfPresent(), c.shape) << "line";

		// Images are counted when they are drawn, not at present, so the counter is reset before
		// each one.
		m_context->statistics.reset();
		m_context->texturizeRect2D(image, math::float4(10.f, 10.f, 0.f, 0.f), c.x, c.y, 10, 10);
		EXPECT_EQ(m_context->statistics.renderedImages, c.shape) << "tiled rectangle";

		// A turn of 2π leaves the corners in place but takes the turned path.
		m_context->statistics.reset();
		m_context->getRenderState2D().angle = static_cast<float>(2 * M_PI);
		image->draw(m_context, static_cast<float>(c.x), static_cast<float>(c.y), 0, 0, 10, 10, 10.f, 10.f);
		// Back to no angle, so that the last draw tests the unturned path with its own bounds.
		m_context->getRenderState2D().angle = 0.f;
		EXPECT_EQ(m_context->statistics.renderedImages, c.shape) << "turned image";

		m_context->statistics.reset();
		image->draw(m_context, static_cast<float>(c.x), static_cast<float>(c.y), 0, 0, 10, 10, 10.f, 10.f);
		EXPECT_EQ(m_context->statistics.renderedImages, c.image) << "image";
		// Empties the batch; images left in it would add draw calls to the next case's rectangle.
		m_context->present();
	}
}

TEST_F(EGL_Draw2DTest, ClipRectangleBecomesTheScissorBoxInEveryOrientation)
{
	// Left and top are inside, right and bottom outside: column 12 is still lit and column 13 is
	// dark. The sides differ, 10 x 7, so a turn that forgets to swap them shows.
	const gr::Rect clip(3, 5, 13, 12);
	const Point inside[] = {{3, 5}, {12, 5}, {3, 11}, {12, 11}};
	const Point outside[] = {{2, 8}, {13, 8}, {8, 4}, {8, 12}};
	for (int orientation = 0; orientation < 4; ++orientation)
	{
		SCOPED_TRACE(orientation);
		useOrientation(orientation);
		// The rectangle covers the whole screen, so the clip alone decides what is lit. It is
		// taken off before present, and the batch must still use it.
		m_context->getRenderState2D().clip = clip;
		m_context->fillRect2D(0xFFFF0000, 0, 0, m_context->width(), m_context->height());
		m_context->getRenderState2D().clip = gr::Rect::unclipped();
		m_context->present();
		for (const Point& p : inside)
			EXPECT_EQ(at(p), RED) << "inside at " << p.x << "," << p.y;
		for (const Point& p : outside)
			EXPECT_EQ(at(p), BLACK) << "outside at " << p.x << "," << p.y;
	}
}

TEST_F(EGL_Draw2DTest, ClipRectangleMapsToTheDeviceScissorBox)
{
	struct Case
	{
		int orientation;
		gr::Rect clip;
		std::vector<int> box;
	};
	// Edges are limited after the turn. At orientation 1, limiting the logical bottom to 32768
	// first would give 320 - 32768 = -32448 for x, not -32768. In the last case top = 20 becomes
	// x, which leaves a width of 32768 - 20.
	const Case cases[] = {
		{3, gr::Rect(10, 20, 110, 70), {20, 10, 50, 100}},
		{0, gr::Rect(10, 20, 110, 70), {10, 410, 100, 50}},
		{1, gr::Rect(10, 20, 110, 70), {250, 370, 50, 100}},
		// Right left of left: an empty box, and nothing is drawn through it.
		{0, gr::Rect(50, 20, 40, 70), {50, 410, 0, 50}},
		// Edges from a script's far numbers: each is held 2^15 pixels from the origin at most.
		{0, gr::Rect(INT_MIN, 0, INT_MIN, 3), {-(1 << 15), 477, 0, 3}},
		{1, gr::Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), {-(1 << 15), -(1 << 15), 1 << 16, 1 << 16}},
		{3, gr::Rect(INT_MIN, 20, 110, INT_MAX), {20, -(1 << 15), (1 << 15) - 20, (1 << 15) + 110}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.orientation);
		// Uses a context of its own at 320 x 480, since the expected numbers depend on that size;
		// nothing is drawn, only the box is read.
		lang::Ptr<gr::EGL_Context> context = static_cast<gr::EGL_Context*>(gr::EGL_createContext(320, 480,
			static_cast<gr::Context::OrientationType>(c.orientation), nullptr));
		context->setClipRect(c.clip);
		GLint box[4] = {0, 0, 0, 0};
		glGetIntegerv(GL_SCISSOR_BOX, box);
		EXPECT_EQ(std::vector<int>(box, box + 4), c.box);
		EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
		GLCallLog::clear();
		context->setClipRect(c.clip);
		EXPECT_EQ(GLCallLog::count("glScissor"), 0) << "repeated box reached GL";
	}
}

TEST_F(EGL_Draw2DTest, FarClipRectanglesClipByTheirPartOnTheScreen)
{
	struct Case
	{
		const char* what;
		gr::Rect clip;
		bool drawn;
	};
	const Case cases[] = {
		{"everything", gr::Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), true},
		{"nothing, far to the left", gr::Rect(INT_MIN, 0, INT_MIN, 3), false},
		{"nothing, far below", gr::Rect(0, INT_MAX, 10, INT_MAX), false},
	};
	for (int orientation = 0; orientation < 4; ++orientation)
	{
		useOrientation(orientation);
		for (const Case& c : cases)
		{
			SCOPED_TRACE(testing::Message() << c.what << " in orientation " << orientation);
			// Lifts the last case's clip first, or the black clear would be clipped too and leave
			// old colours standing.
			m_context->getRenderState2D().clip = gr::Rect::unclipped();
			m_context->clear(0xFF000000, true, false, false);
			m_context->getRenderState2D().clip = c.clip;
			// Both the clear and the batches take the clip.
			m_context->clear(0xFF00FF00, true, false, false);
			m_context->fillRect2D(0xFFFF0000, 0, 0, 8, 8);
			m_context->present();
			// (4, 4) lies in the red rectangle and (20, 20) only in the green clear, so the two
			// points tell the batch's clip from that of clear.
			EXPECT_EQ(at({4, 4}), c.drawn ? RED : BLACK);
			EXPECT_EQ(at({20, 20}), c.drawn ? GREEN : BLACK);
		}
	}
	m_context->getRenderState2D().clip = gr::Rect::unclipped();
}

TEST_F(EGL_Draw2DTest, RectangleColourAndTranslucency)
{
	struct Case
	{
		const char* name;
		unsigned colour;
		float alphaFactor;
		Pixel expected;
		// Whether GL_BLEND is left on after present, which shows the shader chosen even where the
		// colour looks the same.
		bool blended;
	};
	// Drawn over red. The alpha factor chooses the blending shader, but this back end's
	// shaders do not scale by it: an opaque colour stays opaque.
	const Case cases[] = {
		{"opaque", 0xFF102030, 1.f, {16, 32, 48, 255}, false},
		// Destination alpha blends too: 128/255 · 128/255 + 1 · 127/255.
		{"half alpha", 0x80102030, 1.f, {136, 16, 24, 191}, true},
		{"alpha factor", 0xFF102030, 0.5f, {16, 32, 48, 255}, true},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		m_context->clear(0xFFFF0000, true, false, false);
		m_context->getRenderState2D().alphaFactor = c.alphaFactor;
		m_context->fillRect2D(c.colour, 0, 0, 8, 8);
		m_context->getRenderState2D().alphaFactor = 1.f;
		m_context->present();
		// Half alpha over red gives 16 · 128/255 + 255 · 127/255, about 135, for the red channel;
		// the tolerance of 2 takes up such rounding.
		EXPECT_TRUE(gltest::near(at({4, 4}), c.expected, 2)) << at({4, 4})[0] << " " << at({4, 4})[1];
		EXPECT_EQ(glIsEnabled(GL_BLEND) != 0, c.blended);
		EXPECT_EQ(at({9, 4}), RED);
	}
}

// Both rectangles wait for the same present but need different blending, so the second must not
// join the first one's batch. Drawn opaque, it would come out pure blue instead of about half red,
// half blue.
TEST_F(EGL_Draw2DTest, TranslucentRectangleAfterAnOpaqueOneIsStillBlended)
{
	m_context->clear(0xFFFF0000, true, false, false);
	m_context->fillRect2D(0xFF0000FF, 0, 0, 8, 8);
	m_context->fillRect2D(0x800000FF, 10, 0, 8, 8);
	m_context->present();
	EXPECT_EQ(at({4, 4}), BLUE);
	EXPECT_TRUE(gltest::near(at({14, 4}), Pixel{127, 0, 128, 191}, 2));
}

TEST_F(EGL_Draw2DTest, LinesLandOnTheirPixels)
{
	m_context->drawLine2D(0xFF00FF00, 2, 10, 20, 10, 4);
	m_context->drawLine2D(0xFF0000FF, 26, 2, 26, 40, 2);
	m_context->present();
	// Horizontal, 4 wide about y = 10.
	for (int y : {8, 9, 10, 11})
		EXPECT_EQ(at({10, y}), GREEN) << y;
	// The probes keep a pixel's distance from the edges: rows 7 and 12 are not tested, so rounding
	// there does not matter. (22, 10) lies beyond the line's end at x = 20.
	for (Point p : {Point{10, 6}, Point{10, 13}, Point{22, 10}})
		EXPECT_EQ(at(p), BLACK) << p.x << "," << p.y;
	// Vertical, 2 wide about x = 26.
	for (int x : {25, 26})
		EXPECT_EQ(at({x, 20}), BLUE) << x;
	for (Point p : {Point{23, 20}, Point{28, 20}, Point{26, 43}})
		EXPECT_EQ(at(p), BLACK) << p.x << "," << p.y;
}

TEST_F(EGL_Draw2DTest, LinesWithFarEndsDrawTheirPartOnTheScreen)
{
	// The ends a script's far numbers give: the whole int range apart.
	m_context->drawLine2D(0xFF00FF00, INT_MIN, 10, INT_MAX, 10, 4);
	// Runs from the far positive end to the far negative one, the reverse of the first line. The
	// distance between the ends, 2^32 - 1, does not fit in an int.
	m_context->drawLine2D(0xFF0000FF, 26, INT_MAX, 26, INT_MIN, 2);
	m_context->present();
	for (int x : {0, 16, 31})
		EXPECT_EQ(at({x, 10}), GREEN) << x;
	EXPECT_EQ(at({16, 20}), BLACK);
	for (int y : {0, 30, 47})
		EXPECT_EQ(at({26, y}), BLUE) << y;
	EXPECT_EQ(at({20, 30}), BLACK);
}

TEST_F(EGL_Draw2DTest, LineWidthFollowsTheScaleAcrossTheLine)
{
	struct Case
	{
		// x1 and y1 are the run from the start at (1, 1), not the end point.
		int x1, y1, width;
		float scaleX, scaleY;
		float expected;
	};
	// The scale across the line counts: x is doubled, so a horizontal line stays 3 wide while a
	// vertical one becomes 6. Width 0 still draws 1 wide, and the slanted line comes between 5 and
	// 10.
	const Case cases[] = {
		{10, 0, 3, 2.f, 1.f, 3.f},
		{0, 10, 3, 2.f, 1.f, 6.f},
		{10, 0, 0, 1.f, 1.f, 1.f},
		{3, 4, 5, 2.f, 1.f, 8.f},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " width " << c.width);
		m_context->getRenderState2D().scale = math::float2(c.scaleX, c.scaleY);
		m_context->drawLine2D(0xFFFFFFFF, 1, 1, 1 + c.x1, 1 + c.y1, c.width);
		m_context->getRenderState2D().scale = math::float2(1.f, 1.f);
		EXPECT_EQ(drawCallsOfPresent(), 1);
		GLfloat width = 0.f;
		// GL keeps the last line width set, so it can still be read after present.
		glGetFloatv(GL_LINE_WIDTH, &width);
		EXPECT_EQ(width, c.expected);
	}
	// With both ends equal there is no direction to measure the width across, and nothing is
	// drawn.
	m_context->drawLine2D(0xFFFFFFFF, 5, 5, 5, 5, 3);
	EXPECT_EQ(drawCallsOfPresent(), 0) << "a line without length";
}

TEST_F(EGL_Draw2DTest, ImageTextureIsEnlargedAndOnlyTheImageIsDrawn)
{
	lang::Ptr<gr::Image> big = solidImage(100, 30, WHITE);
	EXPECT_EQ(big->width(), 100);
	EXPECT_EQ(big->height(), 30);
	// The texture takes the next power of two in each direction, 128 x 32, while the image keeps
	// reporting 100 x 30.
	EXPECT_EQ(big->getTexture()->width(), 128);
	EXPECT_EQ(big->getTexture()->height(), 32);
	big->draw(m_context, 0.f, 0.f, 0, 0, 100, 30, 10.f, 10.f);
	m_context->present();
	// Two triangles: vertex 0 has the top left texture corner and vertex 5 the bottom right. The
	// coordinates must end at 100/128 and 30/32; running to 1 would draw the unused part.
	const std::vector<math::float4> uv = lastImageBatch(gr::VertexFormat::DT_TEX0, 6);
	EXPECT_FLOAT_EQ(uv[0].x, 0.f);
	EXPECT_FLOAT_EQ(uv[0].y, 0.f);
	EXPECT_FLOAT_EQ(uv[1].x, 100.f / 128.f);
	EXPECT_FLOAT_EQ(uv[2].y, 30.f / 32.f);
	EXPECT_FLOAT_EQ(uv[5].x, 100.f / 128.f);
	EXPECT_FLOAT_EQ(uv[5].y, 30.f / 32.f);

	// Three texels in a texture of four: the unused fourth (left white by nobody) must not show.
	m_context->clear(0xFF000000, true, false, false);
	lang::Ptr<gr::Image> strip = makeImage(3, 1, {RED, GREEN, BLUE});
	const unsigned char white[4] = {255, 255, 255, 255};
	strip->blt(3, 0, white, 4, 0, 1, 1, gr::SurfaceFormat::A8B8G8R8, nullptr, gr::SurfaceFormat());
	// Each texel becomes 8 pixels wide and the probes sit in the middle of each, at 4, 12 and 20.
	// The wide tolerance allows for filtering between neighbours.
	strip->draw(m_context, 0.f, 0.f, 0, 0, 3, 1, 24.f, 4.f);
	m_context->present();
	EXPECT_TRUE(gltest::near(at({4, 2}), RED, 24));
	EXPECT_TRUE(gltest::near(at({12, 2}), GREEN, 24));
	EXPECT_TRUE(gltest::near(at({20, 2}), BLUE, 24));
}

TEST_F(EGL_Draw2DTest, ImagesLandOnTheirPixels)
{
	struct Case
	{
		const char* name;
		std::function<void(gr::RenderState2D&)> state;
		float x, y;
		std::vector<Point> lit;
		std::vector<Point> dark;
	};
	auto quarterTurn = [](gr::RenderState2D& s) {
		// With y running down this is a clockwise turn: the image's x axis points down and its y
		// axis to the left.
		s.rotation[0][0] = 0.f;
		s.rotation[0][1] = 1.f;
		s.rotation[1][0] = -1.f;
		s.rotation[1][1] = 0.f;
	};
	// An 8 x 4 image.
	const Case cases[] = {
		{"plain", [](gr::RenderState2D&) {}, 4.f, 4.f, {{4, 4}, {11, 7}}, {{3, 5}, {12, 5}, {5, 8}, {5, 3}}},
		{"rotation without an angle is ignored", quarterTurn, 4.f, 4.f, {{4, 4}, {11, 7}}, {{3, 9}, {12, 5}}},
		{"quarter turn about its corner",
			[quarterTurn](gr::RenderState2D& s) {
				quarterTurn(s);
				// The matrix acts only along with an angle. About the corner at (10, 10), the 8 x
				// 4 image then covers x from 6 to 9 and y from 10 to 17.
				s.angle = static_cast<float>(M_PI / 2);
			},
			10.f, 10.f, {{6, 10}, {9, 17}}, {{14, 12}, {10, 14}, {5, 14}, {8, 18}}},
		{"quarter turn about a pivot",
			[quarterTurn](gr::RenderState2D& s) {
				quarterTurn(s);
				s.angle = static_cast<float>(M_PI / 2);
				// The pivot is relative to the image's corner, so the turn is about (14, 22) and
				// lights x from 12 to 15 and y from 18 to 25.
				s.pivot = math::float2(4.f, 2.f);
			},
			10.f, 20.f, {{12, 18}, {15, 25}}, {{11, 22}, {16, 22}, {13, 17}, {13, 26}}},
		{"scaled with translation",
			[](gr::RenderState2D& s) {
				// The corner lands at ((1 + 1) · 2, 2 · 2) = (4, 4) and the size doubles to 16 x
				// 8, so (19, 11) is the last pixel lit.
				s.scale = math::float2(2.f, 2.f);
				s.translation = math::float2(1.f, 0.f);
			},
			1.f, 2.f, {{4, 4}, {19, 11}}, {{3, 8}, {20, 8}, {10, 3}, {10, 12}}},
	};
	lang::Ptr<gr::Image> image = solidImage(8, 4, RED);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		m_context->clear(0xFF000000, true, false, false);
		c.state(m_context->getRenderState2D());
		image->draw(m_context, c.x, c.y, 0, 0, 8, 4, 8.f, 4.f);
		m_context->setRenderState2D(gr::RenderState2D());
		m_context->present();
		for (const Point& p : c.lit)
			EXPECT_EQ(at(p), RED) << "lit at " << p.x << "," << p.y;
		for (const Point& p : c.dark)
			EXPECT_EQ(at(p), BLACK) << "dark at " << p.x << "," << p.y;
	}
}

TEST_F(EGL_Draw2DTest, TranslucentImageBlendsOverTheFrame)
{
	// Colours stored already multiplied by their alpha, as the alpha sprite shader expects.
	lang::Ptr<gr::Image> faded = solidImage(8, 8, Pixel{128, 0, 0, 128}, gr::SurfaceFormat::A8R8G8B8);
	lang::Ptr<gr::Image> opaque = solidImage(8, 8, Pixel{0, 0, 255, 255});
	// The image's format picks the shader: one with alpha gets the blending shader, R5G6B5 the
	// plain one. Images of the same kind share a single shader object.
	EXPECT_EQ(faded->getShader()->name(), lang::String("sprite-alpha"));
	EXPECT_EQ(opaque->getShader()->name(), lang::String("sprite"));
	lang::Ptr<gr::Image> another = solidImage(2, 2, Pixel{0, 0, 255, 255});
	EXPECT_EQ(another->getShader(), opaque->getShader());

	m_context->clear(0xFF00FF00, true, false, false);
	faded->draw(m_context, 0.f, 0.f, 0, 0, 8, 8, 8.f, 8.f);
	opaque->draw(m_context, 10.f, 0.f, 0, 0, 8, 8, 8.f, 8.f);
	m_context->present();
	// The source is added as it is and the frame is weighted by 1 - 128/255: green 255 · 127/255 =
	// 127, alpha 128 + 127 = 255. Multiplying by alpha a second time would halve the red.
	EXPECT_TRUE(gltest::near(at({4, 4}), Pixel{128, 127, 0, 255}, 2));
	EXPECT_EQ(at({14, 4}), BLUE);
	EXPECT_EQ(at({4, 10}), GREEN);
}

TEST_F(EGL_Draw2DTest, TexturizedRectangleTilesTheImageInScreenSpace)
{
	lang::Ptr<gr::Image> image = redAndBlueColumns();

	struct Case
	{
		// x and y are the size of one copy in pixels, z and w the shift of the pattern.
		math::float4 uv;
		int x;
		std::vector<Pixel> columns;
	};
	// The sampled columns 1, 3, 5, ... 15 of the row y = 2.
	const Case cases[] = {
		{math::float4(4.f, 4.f, 0.f, 0.f), 0, {RED, BLUE, RED, BLUE, RED, BLUE, RED, BLUE}},
		{math::float4(4.f, 4.f, 2.f, 0.f), 0, {BLUE, RED, BLUE, RED, BLUE, RED, BLUE, RED}},
		// The pattern stays with the screen: a rectangle moved by 2 samples the same columns.
		{math::float4(4.f, 4.f, 0.f, 0.f), 2, {BLACK, BLUE, RED, BLUE, RED, BLUE, RED, BLUE}},
		// Stretched to 8 pixels a copy; columns where the filter mixes red and blue are skipped.
		{math::float4(8.f, 4.f, 0.f, 0.f), 0, {RED, ANY, BLUE, ANY, RED, ANY, BLUE, ANY}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.uv.x << " " << c.uv.z << " at " << c.x);
		m_context->clear(0xFF000000, true, false, false);
		m_context->texturizeRect2D(image, c.uv, c.x, 0, 16, 4);
		m_context->present();
		// With copies of 4 pixels, columns 1 and 5 fall on red and 3 and 7 on blue. Stretched to
		// 8, column 3 samples texel position 1.75, between the centres of a red and a blue texel,
		// and is skipped.
		for (int i = 0; i < 8; ++i)
		{
			const Pixel& expected = c.columns[static_cast<size_t>(i)];
			if (expected == ANY)
				continue;
			EXPECT_TRUE(gltest::near(at({2 * i + 1, 2}), expected, 2)) << "column " << 2 * i + 1;
		}
		// One point right of the 16 x 4 rectangle and one below it: the pattern must not spill
		// over.
		EXPECT_EQ(at({c.x + 17, 2}), BLACK);
		EXPECT_EQ(at({5, 5}), BLACK);
	}
}

TEST_F(EGL_Draw2DTest, ImageHeldOnlyByThePendingBatchIsDrawnThenReleased)
{
	const int texturesBefore = m_context->textures().size();
	// A plain pointer for comparing only: it does not hold the image, which may be gone after
	// present.
	gr::Image* drawn = nullptr;
	{
		lang::Ptr<gr::Image> image = solidImage(8, 8, RED);
		image->draw(m_context, 0.f, 0.f, 0, 0, 8, 8, 8.f, 8.f);
		drawn = image;
	}
	// The test's own reference has ended with the block, so the batch alone keeps the image and
	// its texture alive. Without that, present would draw from a deleted texture.
	EXPECT_EQ(m_context->getBatcher().getImage(), drawn);
	EXPECT_EQ(m_context->textures().size(), texturesBefore + 1);
	m_context->present();
	EXPECT_EQ(at({4, 4}), RED);
	// Once drawn, the batch lets go of the image, and its texture leaves the context's list.
	EXPECT_EQ(m_context->getBatcher().getImage(), nullptr);
	EXPECT_EQ(m_context->textures().size(), texturesBefore);
}

TEST_F(EGL_Draw2DTest, ImagesOutlivingTheContextNoLongerTouchIt)
{
	lang::Ptr<gr::Image> queued = solidImage(8, 8, RED);
	lang::Ptr<gr::Image> idle = solidImage(8, 8, RED, gr::SurfaceFormat::A8R8G8B8);
	// Leaves this image in the batch, so the context goes away with a draw still waiting.
	queued->draw(m_context, 0.f, 0.f, 0, 0, 8, 8, 8.f, 8.f);
	m_context = nullptr;
	// Drawing goes nowhere and asks no shader of the dead context.
	idle->draw(nullptr, 0.f, 0.f, 0, 0, 8, 8, 8.f, 8.f);
	EXPECT_EQ(idle->getShader(), nullptr);
	EXPECT_EQ(queued->width(), 8);
	// Releasing the images last checks that their destruction no longer needs the context.
	queued = nullptr;
	idle = nullptr;
}

TEST_F(EGL_Draw2DTest, RectanglesWithFarCornersDrawTheirPartOnTheScreen)
{
	// Corners a script's far numbers give, some hundred million screens away.
	m_context->fillRect2D(0xFFFF0000, -1000000000, 0, 1000000010, 10);
	m_context->fillRect2D(0xFF00FF00, 20, -2000000000, 5, 2000000030);
	m_context->present();
	EXPECT_EQ(at({5, 5}), RED);
	EXPECT_EQ(at({12, 5}), BLACK);
	EXPECT_EQ(at({22, 20}), GREEN);
	EXPECT_EQ(at({22, 35}), BLACK);

	// A tiled image keeps its pattern on the screen.
	lang::Ptr<gr::Image> image = redAndBlueColumns();
	m_context->clear(0xFF000000, true, false, false);
	// Ends at x = 16. Columns 1, 5, 9 and 13 must be red and the odd ones between them blue, as
	// for a rectangle that starts at 0.
	m_context->texturizeRect2D(image, math::float4(4.f, 4.f, 0.f, 0.f), -2000000000, 0, 2000000016, 4);
	m_context->present();
	for (int x = 1; x < 16; x += 2)
		EXPECT_TRUE(gltest::near(at({x, 2}), x % 4 < 2 ? RED : BLUE, 2)) << "column " << x;
	EXPECT_EQ(at({17, 2}), BLACK);
}
