/*
 * Tests how the batcher gathers shapes and when it draws them, using a recording context instead
 * of GL. A render call adds vertices to the current batch; a shape that needs a different image,
 * shader, kind, line width or compared render state first sends the old batch out, and flush sends
 * the rest. Each draw is recorded with its vertices, range and state, so the tests can tell joined
 * batches from split ones. The last tests cover a flush made from inside a flush and the lifetime
 * of an image that the batch alone still holds.
 */
#include "RecordingContext.h"

#include <gr/ogles/EGL_RenderBatcher.h>
#include <lang/Ptr.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

using gltest::FakeImage;
using gltest::RecordingContext;
using gltest::RecordingShader;
using Batcher = gr::EGL_RenderBatcher;

namespace
{

/** Quad corners TL, TR, BL, BR told apart by their x and y. */
const math::float3 QUAD[4] = {math::float3(0.f, 1.f, 0.001f), math::float3(1.f, 1.f, 0.001f),
	math::float3(0.f, 0.f, 0.001f), math::float3(1.f, 0.f, 0.001f)};
// The v coordinate grows downwards, opposite to y in QUAD: the top left corner has y 1 and v 0.
const math::float2 QUAD_UV[4] = {math::float2(0.f, 0.f), math::float2(1.f, 0.f), math::float2(0.f, 1.f),
	math::float2(1.f, 1.f)};
// The corners differ in every channel but alpha, so a colour written to the wrong vertex shows up.
// Lines use the first two entries.
const math::float4 QUAD_COLOURS[4] = {math::float4(10.f, 20.f, 30.f, 255.f), math::float4(11.f, 21.f, 31.f, 255.f),
	math::float4(12.f, 22.f, 32.f, 255.f), math::float4(13.f, 23.f, 33.f, 255.f)};
const math::float3 LINE[2] = {math::float3(-0.5f, 0.f, 0.001f), math::float3(0.5f, 0.f, 0.001f)};

/** A batcher drawing into a recording context, with two shaders and two images to draw with. */
struct Rig
{
	// Declared first because the batcher and the shaders are built with it. Members are destroyed
	// in reverse order, so it also outlives them.
	lang::Ptr<RecordingContext> context = new RecordingContext(320, 480);
	Batcher batcher{context};
	lang::Ptr<RecordingShader> shader = new RecordingShader(context);
	lang::Ptr<RecordingShader> otherShader = new RecordingShader(context);
	// The flag and the pointer below are declared before the image that receives their addresses,
	// so they still exist when the rig releases that image.
	bool imageDestroyed = false;
	gr::Image* batcherImageAtDestruction = nullptr;
	lang::Ptr<FakeImage> image = new FakeImage(&batcher, &imageDestroyed, &batcherImageAtDestruction);
	bool otherDestroyed = false;
	gr::Image* otherBatcherImage = nullptr;
	lang::Ptr<FakeImage> otherImage = new FakeImage(&batcher, &otherDestroyed, &otherBatcherImage);

	// Drops any image the batch still holds while the flags are alive. Left to the batcher's own
	// destructor, that release would come after the flags declared below the batcher were gone,
	// and the image's destructor would write to dead members.
	~Rig() { batcher.reset(); }

	void imageQuad(gr::Image* img, gr::Shader* with)
	{
		// Image quads carry texture coordinates and no colours, plain quads the reverse. The final
		// argument is the line width, which matters to line batches.
		batcher.render(Batcher::TYPE_IMAGE_QUADS, with, QUAD, QUAD_UV, nullptr, img, 1);
	}
	void plainQuad(gr::Shader* with, const math::float4* colours)
	{
		batcher.render(Batcher::TYPE_QUADS, with, QUAD, nullptr, colours, nullptr, 1);
	}
	void line(int width)
	{
		batcher.render(Batcher::TYPE_LINES, shader, LINE, nullptr, QUAD_COLOURS, nullptr, width);
	}
};

} // namespace

TEST(EGL_RenderBatcherTest, TwoQuadsOfOneImageMakeOneDrawOfTwelveVertices)
{
	Rig r;
	r.imageQuad(r.image, r.shader);
	r.imageQuad(r.image, r.shader);
	// Two matching quads only collect. Images are counted as they are added, flushes when the
	// batch is drawn.
	EXPECT_TRUE(r.context->draws.empty());
	EXPECT_EQ(r.context->statistics.renderedImages, 2);
	EXPECT_EQ(r.context->statistics.renderedImageFlushes, 0);

	r.batcher.flush();
	ASSERT_EQ(r.context->draws.size(), 1u);
	const gltest::RecordedDraw& draw = r.context->draws[0];
	EXPECT_EQ(draw.type, gr::Primitive::PRIM_TRI);
	EXPECT_EQ(draw.rangeBegin, 0);
	EXPECT_EQ(draw.rangeEnd, 12);
	EXPECT_EQ(draw.shader, r.shader.ptr());
	EXPECT_EQ(draw.baseMap, r.image->getTexture());
	EXPECT_EQ(draw.alphaFactor, 1.f);
	EXPECT_EQ(draw.clip, gr::Rect::unclipped());
	EXPECT_TRUE(draw.colours.empty());
	// Corners go out as the triangles (TL, TR, BL) and (BL, TR, BR).
	const int order[6] = {0, 1, 2, 2, 1, 3};
	for (int i = 0; i < 12; ++i)
	{
		// The six-entry order repeats for the second quad: vertex 7 uses order[1], the top right
		// corner.
		const int corner = order[i % 6];
		EXPECT_EQ(draw.positions[i].x, QUAD[corner].x) << i;
		EXPECT_EQ(draw.positions[i].y, QUAD[corner].y) << i;
		EXPECT_FLOAT_EQ(draw.positions[i].z, 0.001f) << i;
		EXPECT_EQ(draw.texCoords[i].x, QUAD_UV[corner].x) << i;
		EXPECT_EQ(draw.texCoords[i].y, QUAD_UV[corner].y) << i;
	}
	EXPECT_EQ(r.context->statistics.renderedImages, 2);
	EXPECT_EQ(r.context->statistics.renderedImageFlushes, 1);
	// The whole sequence is compared, so order counts too: clip and projection are set before the
	// shader begins, and the matrices between begin and beginPass.
	EXPECT_EQ(r.context->log, (std::vector<std::string>{"getDynamicPrimitive", "setClipRect",
		"setOrthographicProjection", "begin", "setMatrix WORLDTM", "setMatrix VIEWTM", "beginPass", "render",
		"endPass", "end"}));
	// The shared shader keeps no pointer to a texture that may go away.
	EXPECT_EQ(r.shader->baseMap, nullptr);
	EXPECT_EQ(r.batcher.getImage(), nullptr);
}

TEST(EGL_RenderBatcherTest, ChangesBetweenTwoShapesSplitOrJoinTheBatch)
{
	struct Case
	{
		const char* name;
		// Adds the second shape, after changing the render state where the case calls for it.
		std::function<void(Rig&)> second;
		int draws;
	};
	const Case cases[] = {
		{"same image and state", [](Rig& r) { r.imageQuad(r.image, r.shader); }, 1},
		{"translation only",
			[](Rig& r) {
				r.context->getRenderState2D().translation = math::float2(5.f, 7.f);
				r.imageQuad(r.image, r.shader);
			},
			1},
		{"values baked into the corners or not compared",
			[](Rig& r) {
				gr::RenderState2D& s = r.context->getRenderState2D();
				s.scale = math::float2(2.f, 2.f);
				s.rotation[0][1] = 1.f;
				s.pivot = math::float2(3.f, 3.f);
				s.angle = 1.f;
				s.userWord0 = 9;
				s.userWord1 = 9;
				r.imageQuad(r.image, r.shader);
			},
			1},
		{"alpha factor",
			[](Rig& r) {
				r.context->getRenderState2D().alphaFactor = 0.5f;
				r.imageQuad(r.image, r.shader);
			},
			2},
		{"clip",
			[](Rig& r) {
				r.context->getRenderState2D().clip = gr::Rect(0, 0, 10, 10);
				r.imageQuad(r.image, r.shader);
			},
			2},
		{"a compared user value",
			[](Rig& r) {
				r.context->getRenderState2D().userFloat0 = 0.25f;
				r.imageQuad(r.image, r.shader);
			},
			2},
		{"another image", [](Rig& r) { r.imageQuad(r.otherImage, r.shader); }, 2},
		{"another shader", [](Rig& r) { r.imageQuad(r.image, r.otherShader); }, 2},
		{"a plain quad", [](Rig& r) { r.plainQuad(r.shader, QUAD_COLOURS); }, 2},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// A new rig for each case keeps changed state and recorded draws from reaching the next
		// one.
		Rig r;
		r.imageQuad(r.image, r.shader);
		c.second(r);
		// In the split cases the first batch went out during the second render call, and this
		// draws what remains. In the joined cases it makes the only draw.
		r.batcher.flush();
		ASSERT_EQ(static_cast<int>(r.context->draws.size()), c.draws);
		// The first batch is drawn with the state it started under, the second with its own.
		EXPECT_EQ(r.context->draws[0].clip, gr::Rect::unclipped());
		EXPECT_EQ(r.context->draws[0].alphaFactor, 1.f);
		EXPECT_EQ(r.context->draws.back().clip, r.context->getRenderState2D().clip);
		EXPECT_EQ(r.context->draws.back().alphaFactor, r.context->getRenderState2D().alphaFactor);
		// Each quad is six vertices: a joined batch ends at 12, while after a split the last draw
		// holds one quad and ends at 6.
		EXPECT_EQ(r.context->draws.back().rangeEnd, c.draws == 1 ? 12 : 6);
	}
}

TEST(EGL_RenderBatcherTest, LinesSplitOnWidthAndOnAChangeOfKind)
{
	struct Case
	{
		const char* name;
		std::function<void(Rig&)> second;
		std::vector<gr::Primitive::PrimType> types;
		// One width per expected draw. The entry beside a triangle draw is a placeholder that is
		// not compared.
		std::vector<float> widths;
	};
	const Case cases[] = {
		{"same width", [](Rig& r) { r.line(1); }, {gr::Primitive::PRIM_LINE}, {1.f}},
		{"wider", [](Rig& r) { r.line(3); }, {gr::Primitive::PRIM_LINE, gr::Primitive::PRIM_LINE}, {1.f, 3.f}},
		{"rectangle", [](Rig& r) { r.plainQuad(r.shader, QUAD_COLOURS); },
			{gr::Primitive::PRIM_LINE, gr::Primitive::PRIM_TRI}, {1.f, 1.f}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Rig r;
		r.line(1);
		c.second(r);
		r.batcher.flush();
		ASSERT_EQ(r.context->draws.size(), c.types.size());
		for (size_t i = 0; i < c.types.size(); ++i)
		{
			EXPECT_EQ(r.context->draws[i].type, c.types[i]);
			// The shader keeps the width it was last given: a quad batch leaves the line's.
			if (c.types[i] == gr::Primitive::PRIM_LINE)
			{
				EXPECT_EQ(r.context->draws[i].lineWidth, c.widths[i]);
			}
		}
		// A line gives two vertices, so two joined lines end at 4 and a split leaves 2 in the
		// first draw.
		EXPECT_EQ(r.context->draws[0].rangeEnd, c.types.size() == 1 ? 4 : 2);
		EXPECT_EQ(r.context->draws[0].colours[1].x, QUAD_COLOURS[1].x);
		// Plain shapes are not images.
		EXPECT_EQ(r.context->statistics.renderedImages, 0);
		EXPECT_EQ(r.context->statistics.renderedImageFlushes, 0);
	}
}

TEST(EGL_RenderBatcherTest, ColoursOfAQuadWithoutColoursAreNotInvented)
{
	Rig r;
	r.plainQuad(r.shader, QUAD_COLOURS);
	r.plainQuad(r.shader, nullptr);
	r.batcher.flush();
	ASSERT_EQ(r.context->draws.size(), 1u);
	const gltest::RecordedDraw& draw = r.context->draws[0];
	EXPECT_EQ(draw.positionsWritten, 12);
	// Both quads share one batch of twelve positions, but the second came without colours, so only
	// the first quad's six vertices get any.
	EXPECT_EQ(draw.coloursWritten, 6);
	EXPECT_EQ(draw.texCoordsWritten, 0);
	// Colour bytes of corner 3 (BR), the last of the first quad's six vertices; the primitive
	// reads its byte colours back as signed values.
	auto byte = [](float v) { return (static_cast<int>(v) + 256) % 256; };
	EXPECT_EQ(byte(draw.colours[5].x), 13);
	EXPECT_EQ(byte(draw.colours[5].y), 23);
	EXPECT_EQ(byte(draw.colours[5].z), 33);
	// A stored 255 reads back as -1, and (-1 + 256) % 256 restores it. Small values pass
	// unchanged: 13 becomes 269, then 13.
	EXPECT_EQ(byte(draw.colours[5].w), 255);
}

TEST(EGL_RenderBatcherTest, EmptyFlushDrawsNothing)
{
	Rig r;
	r.batcher.flush();
	EXPECT_TRUE(r.context->draws.empty());
	// Even the request for a dynamic primitive must be absent, so an empty flush has to return
	// before touching the context.
	EXPECT_TRUE(r.context->log.empty());
	EXPECT_EQ(r.context->statistics.renderedImageFlushes, 0);
}

TEST(EGL_RenderBatcherTest, FlushFromTheShadersBeginDoesNotDrawTwice)
{
	Rig r;
	// Makes the shader call flush on the batcher from begin, that is, while the outer flush is
	// still drawing. The inner call must find nothing left to draw.
	r.shader->flushOnBegin = &r.batcher;
	r.imageQuad(r.image, r.shader);
	r.batcher.flush();
	EXPECT_EQ(r.context->draws.size(), 1u);
	EXPECT_EQ(r.context->statistics.renderedImageFlushes, 1);
	// The batcher is usable again afterwards.
	r.imageQuad(r.image, r.shader);
	r.batcher.flush();
	EXPECT_EQ(r.context->draws.size(), 2u);
}

TEST(EGL_RenderBatcherTest, ImageHeldOnlyByTheBatchGoesSafelyWhenTheBatchIsDrawn)
{
	Rig r;
	r.imageQuad(r.image, r.shader);
	// A raw pointer for comparison that holds no reference, so clearing r.image leaves the batch
	// as the sole owner.
	FakeImage* image = r.image;
	r.image = nullptr;
	EXPECT_FALSE(r.imageDestroyed);
	EXPECT_EQ(r.batcher.getImage(), image);

	r.batcher.flush();
	EXPECT_EQ(r.context->draws.size(), 1u);
	EXPECT_TRUE(r.imageDestroyed);
	// The batcher had let go of the image before its destructor asked: no second flush.
	EXPECT_EQ(r.batcherImageAtDestruction, nullptr);
	EXPECT_EQ(r.context->statistics.renderedImageFlushes, 1);

	// The same through reset, without drawing.
	r.imageQuad(r.otherImage, r.shader);
	r.otherImage = nullptr;
	// Reset releases the batch's reference without drawing, so the image is destroyed here and the
	// number of draws stays at one.
	r.batcher.reset();
	EXPECT_TRUE(r.otherDestroyed);
	EXPECT_EQ(r.otherBatcherImage, nullptr);
	EXPECT_EQ(r.context->draws.size(), 1u);
}
