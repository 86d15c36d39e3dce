#include <DemoArt.h>
#include <Files.h>
#include <PngImage.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace datatool
{

namespace
{

const float PI = 3.14159265f;

struct Colour
{
	float r, g, b, a;
};

Colour rgb(int r, int g, int b, int a = 255)
{
	return Colour{r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}

Colour mix(const Colour& c, const Colour& d, float t)
{
	return Colour{c.r + (d.r - c.r) * t, c.g + (d.g - c.g) * t, c.b + (d.b - c.b) * t, c.a + (d.a - c.a) * t};
}

Colour shade(const Colour& c, float factor)
{
	return Colour{std::min(c.r * factor, 1.f), std::min(c.g * factor, 1.f), std::min(c.b * factor, 1.f), c.a};
}

/** A fixed pseudo-random value in [0, 1) for a lattice point; period wraps x so textures tile. */
float lattice(int x, int y, int seed, int period)
{
	if (period > 0)
		x = ((x % period) + period) % period;
	uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
		static_cast<uint32_t>(seed) * 2246822519u;
	h = (h ^ (h >> 13)) * 1274126177u;
	return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65536.f;
}

/** Smooth value noise in [0, 1) with cells of the given size; period (in cells) makes it tile in x. */
float noise(float x, float y, float cell, int seed, int period = 0)
{
	const float fx = x / cell;
	const float fy = y / cell;
	const int ix = static_cast<int>(std::floor(fx));
	const int iy = static_cast<int>(std::floor(fy));
	float tx = fx - ix;
	float ty = fy - iy;
	tx = tx * tx * (3 - 2 * tx);
	ty = ty * ty * (3 - 2 * ty);
	const float top = lattice(ix, iy, seed, period) + (lattice(ix + 1, iy, seed, period) - lattice(ix, iy, seed, period)) * tx;
	const float bottom = lattice(ix, iy + 1, seed, period) +
		(lattice(ix + 1, iy + 1, seed, period) - lattice(ix, iy + 1, seed, period)) * tx;
	return top + (bottom - top) * ty;
}

typedef std::function<bool(float, float)> Inside;
typedef std::function<Colour(float, float)> Paint;

/** Paints every pixel by the share of its 4 x 4 samples that are inside, over what is there. */
void fill(PngImage* image, const Inside& inside, const Paint& paint)
{
	for (int y = 0; y < image->height(); ++y)
	{
		for (int x = 0; x < image->width(); ++x)
		{
			int hits = 0;
			for (int s = 0; s < 16; ++s)
				hits += inside(x + (s % 4 + 0.5f) / 4, y + (s / 4 + 0.5f) / 4) ? 1 : 0;
			if (hits == 0)
				continue;
			const Colour c = paint(x + 0.5f, y + 0.5f);
			const float alpha = c.a * hits / 16.f;
			const uint32_t under = image->pixel(x, y);
			const float underAlpha = (under >> 24) / 255.f;
			const float outAlpha = alpha + underAlpha * (1 - alpha);
			auto channel = [&](float top, int shift) {
				const float bottom = (under >> shift & 0xFF) / 255.f;
				const float v = (top * alpha + bottom * underAlpha * (1 - alpha)) / outAlpha;
				return static_cast<uint32_t>(std::lround(std::min(std::max(v, 0.f), 1.f) * 255)) << shift;
			};
			image->setPixel(x, y, static_cast<uint32_t>(std::lround(outAlpha * 255)) << 24 | channel(c.r, 16) |
				channel(c.g, 8) | channel(c.b, 0));
		}
	}
}

bool everywhere(float, float)
{
	return true;
}

/** Distance from the rectangle's edge, inward. */
float edgeDistance(const PngImage& image, float x, float y)
{
	return std::min(std::min(x, image.width() - x), std::min(y, image.height() - y));
}

/** Block material: a surface paint, a border colour and a bevel. */
void block(PngImage* image, const Paint& surface, const Colour& border)
{
	const PngImage& shape = *image;
	fill(image, everywhere, [&](float x, float y) {
		const float edge = edgeDistance(shape, x, y);
		if (edge < 1.5f)
			return border;
		Colour c = surface(x, y);
		// Light from the top left: a bright rim there, a dark one at the far sides.
		if (edge < 3.5f)
			c = shade(c, (x < 3.5f || y < 3.5f) ? 1.25f : 0.75f);
		return c;
	});
}

PngImage wood(int width, int height)
{
	PngImage image(width, height);
	const bool upright = height > width;
	block(&image, [=](float x, float y) {
		const float along = upright ? y : x;
		const float across = upright ? x : y;
		const float grain = std::sin((across + 4 * noise(along, across, 12, 1)) * 1.3f);
		const Colour c = mix(rgb(190, 132, 70), rgb(150, 98, 48), 0.5f + 0.5f * grain);
		return shade(c, 0.9f + 0.2f * noise(x, y, 5, 2));
	}, rgb(92, 56, 26));
	return image;
}

PngImage stone(int width, int height)
{
	PngImage image(width, height);
	block(&image, [](float x, float y) {
		const float n = 0.6f * noise(x, y, 6, 3) + 0.4f * noise(x, y, 2.5f, 4);
		return mix(rgb(112, 114, 124), rgb(170, 172, 180), n);
	}, rgb(64, 64, 72));
	return image;
}

PngImage light(int width, int height)
{
	PngImage image(width, height);
	block(&image, [](float x, float y) {
		// A pale, half-clear pane with a diagonal glint.
		const float glint = std::fabs(std::fmod(x + y, 24.f) - 12.f) < 2.f ? 1.f : 0.f;
		return mix(rgb(178, 222, 250, 200), rgb(255, 255, 255, 230), glint * 0.7f);
	}, rgb(80, 140, 190));
	return image;
}

PngImage ball(int size, const Colour& colour)
{
	PngImage image(size, size);
	const float r = size / 2.f - 0.5f;
	const float c = size / 2.f;
	fill(&image, [=](float x, float y) { return (x - c) * (x - c) + (y - c) * (y - c) <= r * r; },
		[=](float x, float y) {
			const float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
			if (d > r - 1.5f)
				return shade(colour, 0.45f);
			// A highlight up and to the left of the centre.
			const float hx = x - (c - r * 0.35f);
			const float hy = y - (c - r * 0.35f);
			const float light = std::max(0.f, 1 - std::sqrt(hx * hx + hy * hy) / (r * 1.3f));
			return mix(shade(colour, 0.8f), rgb(255, 255, 255), light * 0.6f);
		});
	return image;
}

/** A wooden wheel with a rim, a hub and four spokes, so that its turning shows. */
PngImage wheel(int size)
{
	PngImage image(size, size);
	const float c = size / 2.f;
	const float r = c - 0.5f;
	fill(&image, [=](float x, float y) { return (x - c) * (x - c) + (y - c) * (y - c) <= r * r; },
		[=](float x, float y) {
			const float dx = x - c;
			const float dy = y - c;
			const float d = std::sqrt(dx * dx + dy * dy);
			const bool spoke = std::fabs(dx) < 2.f || std::fabs(dy) < 2.f;
			if (d > r - 4.f || d < 5.f || spoke)
				return rgb(92, 56, 26);
			return mix(rgb(190, 132, 70), rgb(150, 98, 48), noise(x, y, 4, 7));
		});
	return image;
}

PngImage softCircle(int size, const Colour& colour)
{
	PngImage image(size, size);
	const float c = size / 2.f;
	fill(&image, everywhere, [=](float x, float y) {
		const float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / c;
		Colour k = colour;
		k.a *= std::max(0.f, 1 - d * d);
		return k;
	});
	return image;
}

PngImage launcher()
{
	PngImage image(28, 80);
	const Colour border = rgb(92, 56, 26);
	auto inside = [](float x, float y) {
		const bool post = x >= 10 && x <= 18 && y >= 30;
		// Two prongs leaning out from the top of the post.
		const float t = (30 - y) / 30;
		const bool left = y <= 32 && std::fabs(x - (10 - 6 * t)) <= 3.5f;
		const bool right = y <= 32 && std::fabs(x - (18 + 6 * t)) <= 3.5f;
		return post || ((left || right) && y >= 2);
	};
	fill(&image, inside, [&](float x, float y) {
		const bool rim = !inside(x - 1.5f, y) || !inside(x + 1.5f, y) || !inside(x, y + 1.5f) || !inside(x, y - 1.5f);
		return rim ? border : mix(rgb(176, 120, 62), rgb(140, 92, 44), noise(x, y, 4, 5));
	});
	return image;
}

PngImage sky()
{
	PngImage image(64, 256);
	fill(&image, everywhere, [](float, float y) { return mix(rgb(86, 152, 226), rgb(206, 232, 252), y / 256); });
	return image;
}

PngImage hills()
{
	const int width = 256;
	PngImage image(width, 96);
	// Whole waves across the width, so the strip tiles.
	auto top = [=](float x) {
		const float a = 2 * PI * x / width;
		return 40 - 18 * std::sin(a) - 10 * std::sin(3 * a + 1) - 4 * std::sin(7 * a + 2);
	};
	fill(&image, [=](float x, float y) { return y >= top(x); }, [=](float x, float y) {
		return mix(rgb(122, 186, 120), rgb(84, 146, 96), std::min(1.f, (y - top(x)) / 60));
	});
	return image;
}

PngImage ground()
{
	const int width = 256;
	PngImage image(width, 64);
	auto grassLine = [=](float x) { return 8 + 3 * noise(x, 0, 4, 6, width / 4); };
	fill(&image, [=](float x, float y) { return y >= grassLine(x) - 4 * noise(x, 1, 1, 7, width); },
		[=](float x, float y) {
			if (y < grassLine(x) + 4)
				return mix(rgb(96, 176, 64), rgb(62, 132, 44), noise(x, y, 2, 8, width / 2));
			return mix(rgb(132, 94, 56), rgb(104, 72, 42), noise(x, y, 4, 9, width / 4));
		});
	return image;
}

PngImage cloud()
{
	PngImage image(96, 48);
	const float blobs[][3] = {{30, 30, 16}, {50, 22, 20}, {70, 30, 15}, {48, 34, 14}};
	fill(&image, [&](float x, float y) {
		for (const auto& b : blobs)
		{
			if ((x - b[0]) * (x - b[0]) + (y - b[1]) * (y - b[1]) <= b[2] * b[2])
				return true;
		}
		return false;
	}, [](float, float y) { return mix(rgb(255, 255, 255, 235), rgb(226, 234, 244, 235), y / 48); });
	return image;
}

PngImage grass()
{
	// Tufts in front of the scene: a strip whose bottom 4 rows lie below the horizon.
	const int width = 256;
	PngImage image(width, 16);
	auto height = [=](float x) {
		const float a = 2 * PI * x / width;
		return 5 + 4 * std::fabs(std::sin(11 * a)) + 3 * std::fabs(std::sin(29 * a + 1));
	};
	fill(&image, [=](float x, float y) { return y >= 16 - height(x); },
		[](float, float y) { return mix(rgb(126, 200, 84), rgb(58, 126, 40), y / 16); });
	return image;
}

PngImage masonry()
{
	// Rows of bricks in mortar that tile on a 128-pixel mask: the sheet builder repeats
	// the edge pixels, mortar here, into the two missing rows and columns.
	const int size = 126;
	PngImage image(size, size);
	const Colour mortar = rgb(196, 188, 170);
	fill(&image, everywhere, [=](float x, float y) {
		const int row = static_cast<int>((y + 1) / 16);
		const float bx = std::fmod(x + 1 + (row % 2) * 16, 32.f);
		const float by = std::fmod(y + 1, 16.f);
		if (bx < 2 || by < 2)
			return mortar;
		// Each brick has a shade of its own, roughened by a little noise.
		const int brick = static_cast<int>((x + 1 + (row % 2) * 16) / 32);
		const float t = 0.5f * noise(x, y, 5, 11 + row) + 0.5f * lattice(brick, row, 12, 0);
		return mix(rgb(170, 84, 60), rgb(130, 58, 44), t);
	});
	return image;
}

PngImage dot(int size)
{
	PngImage image(size, size);
	const float c = size / 2.f;
	fill(&image, [=](float x, float y) { return (x - c) * (x - c) + (y - c) * (y - c) <= c * c; },
		[](float, float) { return rgb(255, 255, 255, 235); });
	return image;
}

void save(const PngImage& image, const std::string& folder, const char* name)
{
	image.write(Files::join(folder, name));
}

} // namespace

void DemoArt::drawAll(const std::string& folder)
{
	// Blocks: 20 pixels are one world unit, so a box is 2 x 2, a plank 4 x 0.5, a pillar 0.5 x 3.
	save(wood(40, 40), folder, "wood_box.png");
	save(wood(80, 10), folder, "wood_plank.png");
	save(wood(10, 60), folder, "wood_pillar.png");
	save(stone(40, 40), folder, "stone_box.png");
	save(stone(80, 10), folder, "stone_plank.png");
	save(stone(10, 60), folder, "stone_pillar.png");
	save(light(40, 40), folder, "light_box.png");
	save(light(80, 10), folder, "light_plank.png");
	save(light(10, 60), folder, "light_pillar.png");
	save(ball(30, rgb(214, 52, 44)), folder, "ball.png");
	save(ball(20, rgb(60, 110, 210)), folder, "ball_small.png");
	save(launcher(), folder, "launcher.png");
	save(wheel(50), folder, "wheel.png");

	// Particles.
	save(wood(8, 6), folder, "chip_wood.png");
	save(ball(8, rgb(140, 140, 150)), folder, "chip_stone.png");
	save(softCircle(16, rgb(255, 255, 255, 220)), folder, "puff.png");

	// Scenery.
	save(sky(), folder, "sky.png");
	save(hills(), folder, "hills.png");
	save(ground(), folder, "ground.png");
	save(cloud(), folder, "cloud.png");
	save(grass(), folder, "grass.png");

	// Masks and flight trails.
	save(masonry(), folder, "masonry.png");
	save(dot(7), folder, "trail_1.png");
	save(dot(5), folder, "trail_2.png");
	save(dot(4), folder, "trail_3.png");
}

} // datatool
