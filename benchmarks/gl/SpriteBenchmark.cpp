// 10,000 sprites of one image a frame: through gr::Context's 2-D image drawing (image draw,
// culling, batching, one flush at present), and through a minimal hand-written GL ES 1.1
// loop that builds the same quads into client arrays and draws them with one glDrawArrays,
// the floor for this API on this renderer. Both wait for the frame with glFinish. Prints
// the time per frame of each and their ratio.
//
// Mesa's software renderer mallocs and frees blocks of several hundred kilobytes every
// frame. Left to itself, glibc hands such blocks back to the kernel (mmap above a
// threshold that only rises as the process frees large blocks, heap trimming below it),
// so each frame pays some hundreds of page faults, and how many depends on what the
// process did before: the side that ran first paid more, whichever it was, and that
// alone raised the ratio from about 1.1 to about 1.4. Both sides therefore run with
// blocks kept in the heap, so the figures compare the GL work each side asks for.

#include "EglSurface.h"

#include <gr/Image.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/EGL_createContext.h>
#include <lang/Ptr.h>
#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <support/KeptRuns.h>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace
{

const int WIDTH = 320;
const int HEIGHT = 480;
const int SPRITES = 10000;
const int SPRITE_SIZE = 8;

/** Sprite positions spread over the screen by a fixed linear congruential sequence. */
std::vector<float> spritePositions()
{
	std::vector<float> xy;
	unsigned int seed = 12345u;
	for (int i = 0; i < SPRITES; ++i)
	{
		seed = seed * 1664525u + 1013904223u;
		xy.push_back(static_cast<float>((seed >> 8) % (WIDTH - SPRITE_SIZE)));
		seed = seed * 1664525u + 1013904223u;
		xy.push_back(static_cast<float>((seed >> 8) % (HEIGHT - SPRITE_SIZE)));
	}
	return xy;
}

std::vector<unsigned char> spriteTexels()
{
	std::vector<unsigned char> texels;
	for (int i = 0; i < SPRITE_SIZE * SPRITE_SIZE; ++i)
		texels.insert(texels.end(), {static_cast<unsigned char>(i * 4), 128, 200, 255});
	return texels;
}

void ContextSprites(benchmark::State& state)
{
	gltest::EglSurface surface(WIDTH, HEIGHT);
	EGL_State::sm_current = EGL_State();
	lang::Ptr<gr::EGL_Context> context =
		static_cast<gr::EGL_Context*>(gr::EGL_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, nullptr));
	lang::Ptr<gr::Image> image = context->createImage(SPRITE_SIZE, SPRITE_SIZE, 0, gr::SurfaceFormat::R8G8B8, nullptr);
	const std::vector<unsigned char> texels = spriteTexels();
	image->blt(0, 0, texels.data(), SPRITE_SIZE * 4, 0, SPRITE_SIZE, SPRITE_SIZE, gr::SurfaceFormat::A8B8G8R8, nullptr,
		gr::SurfaceFormat());
	const std::vector<float> xy = spritePositions();
	for (auto _ : state)
	{
		context->clear(0xFF000000, true, true, false);
		for (int i = 0; i < SPRITES; ++i)
			image->draw(context, xy[2 * i], xy[2 * i + 1], 0, 0, SPRITE_SIZE, SPRITE_SIZE, SPRITE_SIZE, SPRITE_SIZE);
		context->present();
		glFinish();
	}
	image = nullptr;
	context = nullptr;
}

void MinimalGLSprites(benchmark::State& state)
{
	gltest::EglSurface surface(WIDTH, HEIGHT);
	GLuint texture = 0;
	glGenTextures(1, &texture);
	glBindTexture(GL_TEXTURE_2D, texture);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	const std::vector<unsigned char> texels = spriteTexels();
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, SPRITE_SIZE, SPRITE_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
	glEnable(GL_TEXTURE_2D);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_BLEND);
	glDisable(GL_CULL_FACE);
	glViewport(0, 0, WIDTH, HEIGHT);
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	glEnableClientState(GL_VERTEX_ARRAY);
	glEnableClientState(GL_TEXTURE_COORD_ARRAY);

	const std::vector<float> xy = spritePositions();
	std::vector<float> positions(static_cast<size_t>(SPRITES) * 6 * 3);
	std::vector<float> uv(static_cast<size_t>(SPRITES) * 6 * 2);
	const float kx = 2.f / WIDTH;
	const float ky = -2.f / HEIGHT;
	const float cornerU[6] = {0, 1, 0, 0, 1, 1};
	const float cornerV[6] = {0, 0, 1, 1, 0, 1};
	for (auto _ : state)
	{
		glClearColor(0.f, 0.f, 0.f, 1.f);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		float* p = positions.data();
		float* t = uv.data();
		for (int i = 0; i < SPRITES; ++i)
		{
			for (int c = 0; c < 6; ++c)
			{
				*p++ = kx * (xy[2 * i] + cornerU[c] * SPRITE_SIZE) - 1.f;
				*p++ = ky * (xy[2 * i + 1] + cornerV[c] * SPRITE_SIZE) + 1.f;
				*p++ = 0.001f;
				*t++ = cornerU[c];
				*t++ = cornerV[c];
			}
		}
		glVertexPointer(3, GL_FLOAT, 0, positions.data());
		glTexCoordPointer(2, GL_FLOAT, 0, uv.data());
		glDrawArrays(GL_TRIANGLES, 0, SPRITES * 6);
		glFinish();
	}
	glDeleteTextures(1, &texture);
}

BENCHMARK(ContextSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(MinimalGLSprites)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
	mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
	mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
	benchsupport::KeptRuns runs;
	if (!benchsupport::runBenchmarks(argc, argv, runs))
		return 1;
	// Both run in milliseconds.
	const double context = runs.time("ContextSprites");
	const double minimal = runs.time("MinimalGLSprites");
	if (context > 0.0 && minimal > 0.0)
		std::printf("%d sprites a frame: context %.3f ms, minimal GL %.3f ms; context/minimal = %.2f (goal at most 1.5)\n",
			SPRITES, context, minimal, context / minimal);
	return 0;
}
