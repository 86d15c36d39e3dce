// The world's view (scroll, zoom, background colour, level limits), the world's
// picture in its fixed passes, and the immediate drawing the scripts do.
#include <GameLua.h>

#include "GameDrawing.h"

#include "GameApp.h"

#include <MaskedImage.h>
#include <Particles.h>

#include <box2d/b2_body.h>
#include <game/Anchor.h>
#include <game/Resources.h>
#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Context.h>
#include <gr/Image.h>
#include <gr/RenderState2D.h>
#include <gr/Texture.h>
#include <lang/Integer.h>
#include <lua/LuaState.h>
#include <math/float4.h>

#include <cmath>

namespace
{

// The object drawing maps one world unit to this many view pixels.
const float PIXELS_PER_UNIT = 20.f;
// Objects whose zOrder, truncated, is above this are drawn in front of everything.
const int FOREGROUND_Z_ORDER = 4;
// Objects of the foreground filter are drawn at twice their size, about half the offset.
const float FILTER_SCALE = 2.f;

/**
 * A colour component given in 0..255, clamped to that range before it is truncated;
 * a component that is not a number counts as the top of the range.
 */
unsigned int colorByte(float value)
{
	if (!(value <= 255.f))
		return 255u;
	if (value < 0.f)
		return 0u;
	return static_cast<unsigned int>(value);
}

unsigned int packColor(float a, float r, float g, float b)
{
	return colorByte(a) << 24 | colorByte(r) << 16 | colorByte(g) << 8 | colorByte(b);
}

int truncated(float value)
{
	return lang::Integer::fromDouble(value);
}

} // namespace

void GameLua::setTopLeft(float x, float y)
{
	m_topLeftX = x;
	m_topLeftY = y;
}

void GameLua::setWorldScale(float scale)
{
	m_worldScale = scale;
	if (GameApp* app = dynamic_cast<GameApp*>(m_app))
		app->setWorldScale(scale);
}

void GameLua::setPhysicsSimulationScale(float scale)
{
	m_physicsSimulationScale = scale;
}

void GameLua::setLevelLimits(float a, float, float c, float)
{
	m_levelMinX = truncated(a);
	m_levelMaxX = truncated(c);
}

void GameLua::setBGColor(float r, float g, float b)
{
	m_bgColor = packColor(0.f, r, g, b);
}

void GameLua::drawRect(float r, float g, float b, float a, float x1, float y1, float x2, float y2, bool keepState)
{
	if (!keepState)
		m_context->getRenderState2D() = gr::RenderState2D();
	// Components in 0..1; each is clamped before it becomes a byte.
	const unsigned int color = packColor(a * 255.f, r * 255.f, g * 255.f, b * 255.f);
	m_context->fillRect2D(color, truncated(x1), truncated(y1), truncated(x2 - x1), truncated(y2 - y1));
}

void GameLua::drawLine2D(float x1, float y1, float x2, float y2, float width, float r, float g, float b, float a)
{
	m_context->drawLine2D(packColor(a, r, g, b), truncated(x1), truncated(y1), truncated(x2), truncated(y2),
		truncated(width));
}

void GameLua::drawTexturedRect(lang::String sprite, float x1, float y1, float x2, float y2, bool)
{
	m_context->getRenderState2D() = gr::RenderState2D();
	const game::Sprite* found = m_resources->getSprite(sprite);
	gr::Image* image = found && found->getSheet() ? found->getSheet()->getImage() : nullptr;
	gr::Texture* texture = image ? image->getTexture() : nullptr;
	if (!texture)
		return;
	const math::float4 mapping(static_cast<float>(texture->width()), static_cast<float>(texture->height()),
		m_topLeftX - static_cast<float>(found->getPositionInSheetX()),
		m_topLeftY - static_cast<float>(found->getPositionInSheetY()));
	m_context->texturizeRect2D(image, mapping, truncated(x1), truncated(y1), truncated(x2 - x1), truncated(y2 - y1));
}

int GameLua::setRenderState(lua::LuaState* state)
{
	// Every argument is read before anything changes, so a wrong one changes nothing.
	const int count = state->top();
	float values[7] = {};
	const int used = count >= 7 ? 7 : count >= 5 ? 5 : count >= 4 ? 4 : count >= 2 ? 2 : 0;
	for (int i = 0; i < used; ++i)
		values[i] = state->toNumber(i + 1);
	gr::RenderState2D& renderState = m_context->getRenderState2D();
	if (used >= 2)
		renderState.translation = math::float2(values[0], values[1]);
	if (used >= 4)
		renderState.scale = math::float2(values[2], values[3]);
	if (used >= 5)
		gamedrawing::setAngle(renderState, values[4]);
	if (used >= 7)
		renderState.pivot = math::float2(values[5], values[6]);
	return 0;
}

void GameLua::drawParticles()
{
	if (m_particles)
		m_particles->draw(m_context, false);
}

void GameLua::clearParticles()
{
	if (m_particles)
		m_particles->clearAll();
}

void GameLua::drawGame()
{
	gr::RenderState2D& state = m_context->getRenderState2D();
	const math::float2 viewScale(m_worldScale, m_worldScale);
	const math::float2 viewTranslation(-m_topLeftX, -m_topLeftY);
	state.scale = viewScale;
	state.translation = viewTranslation;

	enum Pass
	{
		PASS_STATIC,
		PASS_DYNAMIC,
		PASS_PROJECTILE,
		PASS_FOREGROUND,
		PASSES
	};
	auto inPass = [](const RenderObjectData& r, Pass pass) {
		if (!r.sprite || !r.body)
			return false;
		const bool front = truncated(r.zOrder) > FOREGROUND_Z_ORDER;
		switch (pass)
		{
		case PASS_STATIC: return !front && r.body->GetMass() == 0.f;
		case PASS_DYNAMIC: return !front && !r.isBird && r.body->GetMass() != 0.f && !r.parameter1;
		case PASS_PROJECTILE: return !front && (r.isBird || r.parameter1);
		case PASS_FOREGROUND: return front;
		case PASSES: break;
		}
		return false;
	};
	// One walk over the table sorts the objects into the passes, in table order (an
	// object may be in two): a frame visits each record once, not once a pass.
	static_assert(PASSES == sizeof(m_passObjects) / sizeof(m_passObjects[0]), "one list a pass");
	for (lang::Array<const RenderObjectData*>& objects : m_passObjects)
		objects.resize(0);
	for (auto it = m_objectMap.begin(); it != m_objectMap.end(); ++it)
	{
		const RenderObjectData* r = it.value();
		for (int pass = 0; r && pass < PASSES; ++pass)
		{
			if (inPass(*r, static_cast<Pass>(pass)))
				m_passObjects[pass].add(r);
		}
	}
	auto drawPass = [&](Pass pass) {
		for (const RenderObjectData* r : m_passObjects[pass])
		{
			gamedrawing::setAngle(state, r->drawAngle);
			state.pivot = math::float2(static_cast<float>(r->sprite->getPivotX()), static_cast<float>(r->sprite->getPivotY()));
			if (pass == PASS_STATIC && r->texture)
			{
				m_maskedImage->add(r->drawX * PIXELS_PER_UNIT, r->drawY * PIXELS_PER_UNIT, r->texture, r->sprite);
			}
			else if (pass == PASS_FOREGROUND && r->filterFlag)
			{
				// At twice the scale and half the offset the sprite sits where any other
				// would, at twice its size.
				state.translation = viewTranslation * (1.f / FILTER_SCALE);
				state.scale = viewScale * FILTER_SCALE;
				const float half = PIXELS_PER_UNIT / FILTER_SCALE;
				r->sprite->draw(m_context, r->drawX * half, r->drawY * half, gamedrawing::pivotAnchor());
				state.translation = viewTranslation;
				state.scale = viewScale;
			}
			else
			{
				r->sprite->draw(m_context, r->drawX * PIXELS_PER_UNIT, r->drawY * PIXELS_PER_UNIT, gamedrawing::pivotAnchor());
			}
		}
	};

	drawPass(PASS_STATIC);
	// The masked static objects lie over every unmasked one.
	m_maskedImage->render();
	drawPass(PASS_DYNAMIC);
	gamedrawing::setAngle(state, 0.f);
	drawTrajectories();
	drawPass(PASS_PROJECTILE);
	drawPass(PASS_FOREGROUND);
	if (m_particles)
		m_particles->draw(m_context, true);
}
