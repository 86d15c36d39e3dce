// Themes: the scenery of a level read from "blockTable", the sprites the scripts
// place on its layers, and the drawing of its background, layers, ground band and
// foreground with parallax.
#include <GameLua.h>

#include "GameDrawing.h"

#include <game/Anchor.h>
#include <game/Resources.h>
#include <game/Sprite.h>
#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <lang/Integer.h>
#include <lua/LuaTable.h>

#include <algorithm>
#include <cmath>

namespace
{

// What an entry of "bgLayers" or "fgLayers" leaves out.
const float DEFAULT_PARALLAX = 1.f;
const float DEFAULT_SCALE = 1.f;
// Applies to background entries only; layerOf marks a foreground layer as not tiled, and the
// foreground drawing tiles it without asking.
const bool DEFAULT_TILED = true;
const float DEFAULT_POS_X = 4.f;

// A value of another type counts as left out, so a wrongly typed entry gives the fallback.
float numberOr(const lua::LuaTable& entry, int index, float fallback)
{
	return entry.isNumber(index) ? entry.getNumber(index) : fallback;
}

// Fills three floats, which the callers keep on the scale of 0 to 255: drawGroundBand divides them
// by 255 before use.
void readColor(const lua::LuaTable& theme, const char* key, float* rgb)
{
	const lua::LuaTable color = theme.getTable(key);
	rgb[0] = color.getNumber("r");
	rgb[1] = color.getNumber("g");
	rgb[2] = color.getNumber("b");
}

/** A layer record from an entry: both names, the sprite's measures, parallax and scale. */
GameLua::ThemeLayerData layerOf(const lua::LuaTable& entry, const game::Resources& resources)
{
	GameLua::ThemeLayerData layer;
	layer.sheetName = entry.getString(1);
	layer.spriteName = entry.getString(2);
	// The measures are taken once, when the theme is set, so the drawing can work out tiles
	// without asking the resources again for each frame.
	layer.spriteHeight = static_cast<float>(resources.getSpriteHeight(layer.spriteName));
	layer.spriteWidth = static_cast<float>(resources.getSpriteWidth(layer.spriteName));
	layer.pivotX = static_cast<float>(resources.getSpritePivotX(layer.spriteName));
	layer.pivotY = static_cast<float>(resources.getSpritePivotY(layer.spriteName));
	layer.parallax = numberOr(entry, 3, DEFAULT_PARALLAX);
	layer.scale = numberOr(entry, 4, DEFAULT_SCALE);
	layer.scrollOffset = 0.f;
	layer.tiled = false;
	layer.posX = 0.f;
	return layer;
}

// Entries are read from index 1 up to the first that is not a table, so a gap hides all that
// follow it: with 1, 2 and 4 filled, only two layers are made. Positions 5 and 6 count for the
// background alone.
void readLayers(const lua::LuaTable& theme, const char* key, bool background, const game::Resources& resources,
	lang::Array<GameLua::ThemeLayerData>& layers)
{
	const lua::LuaTable list = theme.getTable(key);
	for (int i = 1; list.isTable(i); ++i)
	{
		const lua::LuaTable entry = list.getTable(i);
		GameLua::ThemeLayerData layer = layerOf(entry, resources);
		if (background)
		{
			layer.tiled = entry.isBoolean(5) ? entry.getBoolean(5) : DEFAULT_TILED;
			layer.posX = numberOr(entry, 6, DEFAULT_POS_X);
		}
		layers.add(layer);
	}
}

/** Nothing sensible is drawn at a scale or width of 0, below 0 or not finite. */
bool drawable(float value)
{
	// NaN fails the comparison as well, but infinity would pass it, hence isfinite.
	return std::isfinite(value) && value > 0.f;
}

} // namespace

// The block table is loaded only when it is not there yet. Clearing the layers also drops every
// sprite placed on them, so scripts must place theirs again after a change of theme.
void GameLua::setTheme(lang::String name)
{
	if (!isTable("blockTable"))
		loadLuaFile(getString("scriptPath") + "/blocks.lua", "blockTable");
	const lua::LuaTable theme = getTable("blockTable").getTable("themes").getTable(name);
	readColor(theme, "color", m_themeColor);
	readColor(theme, "groundColor", m_groundColor);
	m_fgLayers.clear();
	m_bgLayers.clear();
	readLayers(theme, "bgLayers", true, *m_resources, m_bgLayers);
	readLayers(theme, "fgLayers", false, *m_resources, m_fgLayers);
}

// Background and foreground share one numbering, background first: with 3 and 2 layers, 0 to 2 are
// background, 3 and 4 foreground, and 5 gives null. The pointer leads into the layer array, so it
// must not be kept across setTheme.
GameLua::ThemeLayerData* GameLua::themeLayer(float layer)
{
	const int index = lang::Integer::fromDouble(layer);
	if (index < 0)
		return nullptr;
	if (index < m_bgLayers.size())
		return &m_bgLayers[index];
	const int foreground = index - m_bgLayers.size();
	return foreground < m_fgLayers.size() ? &m_fgLayers[foreground] : nullptr;
}

void GameLua::createThemeSprite(lang::String id, lang::String sprite, float x, float y, float scaleX, float scaleY,
	float angle, float layer)
{
	ThemeLayerData* target = themeLayer(layer);
	game::Sprite* found = m_resources->getSprite(sprite);
	// A sprite that does not exist could never be drawn: it is not placed.
	if (!target || !found)
		return;
	// The id is not checked against those already placed, so one id can stand for several sprites.
	// The sprite pointer is kept, which spares a look-up by name at each drawing.
	target->sprites.add(ThemeSpriteData{found, x, y, scaleX, scaleY, angle, id});
}

// Replaces position, scale and angle together; the sprite and its layer stay. An unknown id or
// layer is ignored.
void GameLua::modifyThemeSprite(lang::String id, float x, float y, float scaleX, float scaleY, float angle, float layer)
{
	ThemeLayerData* target = themeLayer(layer);
	ThemeSpriteData* placed = target ? target->sprites.first(id) : nullptr;
	if (!placed)
		return;
	placed->x = x;
	placed->y = y;
	placed->scaleX = scaleX;
	placed->scaleY = scaleY;
	placed->angle = angle;
}

void GameLua::removeThemeSprite(lang::String id, float layer)
{
	if (ThemeLayerData* target = themeLayer(layer))
		target->sprites.removeFirst(id);
}

void GameLua::drawBackground()
{
	setBGColor(m_themeColor[0], m_themeColor[1], m_themeColor[2]);
	gr::RenderState2D& state = m_context->getRenderState2D();
	state.translation = math::float2(-m_topLeftX, -m_topLeftY);
	for (const ThemeLayerData& layer : m_bgLayers)
	{
		// drawThemeSprites leaves the angle of its last sprite in the shared state, which would
		// otherwise tilt the next layer.
		gamedrawing::setAngle(state, 0.f);
		if (layer.tiled)
		{
			drawLayerTiles(layer, TILES_BACKGROUND);
		}
		else if (drawable(layer.scale) && drawable(m_worldScale))
		{
			const float s = layer.scale;
			state.scale = math::float2(s * m_worldScale, s * m_worldScale);
			state.translation = math::float2(layer.posX - std::trunc(layer.posX), -m_topLeftY / s);
			m_resources->drawSprite(layer.spriteName, layer.posX - m_topLeftX * layer.parallax / s, 0.f, gamedrawing::pivotAnchor());
		}
		drawThemeSprites(layer, layer.parallax);
	}
}

// Uses the numbering of themeLayer, but draws without parallax for background tiles and for placed
// sprites, unlike drawBackground. For a foreground layer the ground band comes first, so that the
// tiles lie over it.
void GameLua::drawLayer(float index)
{
	const int i = lang::Integer::fromDouble(index);
	if (i < 0)
		return;
	if (i < m_bgLayers.size())
	{
		setBGColor(m_themeColor[0], m_themeColor[1], m_themeColor[2]);
		gamedrawing::setAngle(m_context->getRenderState2D(), 0.f);
		drawLayerTiles(m_bgLayers[i], TILES_BACKGROUND_LAYER);
		drawThemeSprites(m_bgLayers[i], 1.f);
		return;
	}
	const int foreground = i - m_bgLayers.size();
	if (foreground >= m_fgLayers.size())
		return;
	drawGroundBand();
	drawLayerTiles(m_fgLayers[foreground], TILES_FOREGROUND);
	drawThemeSprites(m_fgLayers[foreground], 1.f);
}

// Draws the tiles of all foreground layers but not the sprites placed on them; those appear
// through drawLayer.
void GameLua::drawForegroundNative()
{
	drawGroundBand();
	for (const ThemeLayerData& layer : m_fgLayers)
		drawLayerTiles(layer, TILES_FOREGROUND);
}

void GameLua::drawLayerTiles(const ThemeLayerData& layer, TileStyle style)
{
	const float s = layer.scale;
	const float w = layer.spriteWidth;
	const double offset = style == TILES_BACKGROUND_LAYER ? static_cast<double>(layer.scrollOffset + m_topLeftX)
		: static_cast<double>((layer.scrollOffset + m_topLeftX) * layer.parallax);
	// A zero or unknown width, a zero scale or zoom would never reach the right edge.
	if (!drawable(s) || !drawable(w) || !drawable(m_worldScale) || !std::isfinite(offset))
		return;

	gr::RenderState2D& state = m_context->getRenderState2D();
	state.scale = math::float2(s * m_worldScale, s * m_worldScale);
	state.translation.y = -m_topLeftY / s;
	const float period = w * s;
	// The remainder keeps the start within two tiles left of the edge, however far the view has
	// moved. With w 100, s 2 and offset 250, the period is 200, m is 50 and start is -125. A
	// negative offset gives a negative m, still smaller than the period, so start stays below 0.
	const double m = std::fmod(offset, static_cast<double>(period));
	const float start = static_cast<float>(-(period + m) / s);
	const int x0 = lang::Integer::fromDouble(start);
	const float screenWidth = static_cast<float>(m_context->width());
	const float end = screenWidth / s / m_worldScale + layer.pivotX;
	state.translation.x = style == TILES_BACKGROUND_LAYER ? 0.f : start - static_cast<float>(x0);

	// Copies narrower than a pixel cannot all be seen: no more copies than cover the
	// screen, and never more than one a pixel.
	const double coverCopies = std::ceil((static_cast<double>(end) - x0) / w) + 1.0;
	// With end 410, x0 -125 and w 100, coverCopies is 7. The smaller value is chosen in double
	// before the cast, since a tiny w could give a count no int can hold.
	const int maxCopies = static_cast<int>(std::min(coverCopies, static_cast<double>(screenWidth) + 3.0));
	float x = static_cast<float>(x0);
	// The count is needed besides the edge test: with a foreground w of 0.5, trunc(0 + 0.5) is 0
	// again and x would never advance.
	for (int copy = 0; copy < maxCopies && end > x; ++copy)
	{
		m_resources->drawSprite(layer.spriteName, x, 0.f, gamedrawing::pivotAnchor());
		x = style == TILES_FOREGROUND ? std::trunc(x + w) : x + w;
	}
}

void GameLua::drawThemeSprites(const ThemeLayerData& layer, float parallax)
{
	gr::RenderState2D& state = m_context->getRenderState2D();
	const float p = m_physicsSimulationScale;
	for (const ThemeSpriteData& placed : layer.sprites)
	{
		// The absolute value lets mirrored sprites with a negative scale through, while 0, which
		// is divided by below, is skipped.
		if (!placed.sprite || !drawable(std::fabs(placed.scaleX)) || !drawable(std::fabs(placed.scaleY)))
			continue;
		state.scale = math::float2(placed.scaleX * m_worldScale, placed.scaleY * m_worldScale);
		state.translation = math::float2(-(m_topLeftX * parallax) / placed.scaleX, -m_topLeftY / placed.scaleY);
		state.pivot = math::float2(static_cast<float>(placed.sprite->getPivotX()), static_cast<float>(placed.sprite->getPivotY()));
		gamedrawing::setAngle(state, placed.angle);
		// Positions are in physics units. With p 20, x 3 and scaleX 2 the sprite is drawn at 30,
		// which the scale of 2 brings back to 60.
		placed.sprite->draw(m_context, p * placed.x / placed.scaleX, p * placed.y / placed.scaleY, gamedrawing::pivotAnchor());
	}
}

void GameLua::drawGroundBand()
{
	float top;
	if (m_fgLayers.size() > 0)
	{
		const ThemeLayerData& first = m_fgLayers[0];
		// The band starts at the lower edge of the first foreground layer: height 100, pivot 20,
		// scale 2, m_topLeftY 10 and zoom 0.5 give (160 - 10) * 0.5 = 75. Without such a layer it
		// starts at world height 0.
		top = std::trunc((std::trunc(first.spriteHeight - first.pivotY) * first.scale - m_topLeftY) * m_worldScale);
	}
	else
	{
		top = std::trunc(-m_topLeftY * m_worldScale);
	}
	drawRect(m_groundColor[0] / 255.f, m_groundColor[1] / 255.f, m_groundColor[2] / 255.f, 1.f, 0.f, top,
		static_cast<float>(m_context->width()), static_cast<float>(m_context->height() + 1), false);
}
