// The game's frame and the input it records between frames: the pinch and wheel
// zoom, the five keys the scripts poll, the volume keys, the orientation switch by
// the accelerometer and the resolution switch the scripts ask for.
#include "GameApp.h"

#include "Admob.h"
#include "GameCenter.h"

#include <GameLua.h>

#include <framework/OSInterface.h>
#include <game/LuaResources.h>
#include <gr/Context.h>
#include <lang/Debug.h>
#include <lang/Float.h>
#include <lua/LuaNumber.h>
#include <lua/LuaTable.h>
#include <pf/Accelerometer.h>
#include <pf/OrientationObserver.h>

#include <algorithm>
#include <cmath>

namespace
{

// The keys whose state reaches the scripts every frame, in this order.
const framework::App::KeyType s_frameKeys[] = {framework::App::KEY_LBUTTON, framework::App::KEY_BACK,
	framework::App::KEY_MENU, framework::App::KEY_VOLUME_UP, framework::App::KEY_VOLUME_DOWN};

// A desktop keyboard has no phone keys: these keys stand in for them, beside the
// phone keys themselves (the back, menu and volume keys of the keyboards that have them).
// Space and Enter (the keypad's Enter arrives as Return) press where the mouse points, as
// its left button does: the keyboard's way to tap.
struct KeyAlias
{
	framework::App::KeyType phoneKey;
	framework::App::KeyType desktopKey;
};
const KeyAlias s_keyAliases[] = {
	{framework::App::KEY_LBUTTON, framework::App::KEY_SPACE},
	{framework::App::KEY_LBUTTON, framework::App::KEY_RETURN},
	{framework::App::KEY_BACK, framework::App::KEY_ESCAPE},
	{framework::App::KEY_MENU, framework::App::KEY_F10},
	{framework::App::KEY_VOLUME_UP, framework::App::KEY_ADD},
	{framework::App::KEY_VOLUME_DOWN, framework::App::KEY_SUBTRACT},
};

const float MIN_WORLD_SCALE = 0.01f;
const float MAX_WORLD_SCALE = 100.f;
const double VOLUME_STEP = 0.1;
// Between the two thresholds the orientation stays as it is.
const float ORIENTATION_THRESHOLD = 0.75f;

framework::App::KeyType phoneKeyOf(framework::App::KeyType key)
{
	for (const KeyAlias& alias : s_keyAliases)
		if (alias.desktopKey == key)
			return alias.phoneKey;
	return key;
}

float clampWorldScale(float scale)
{
	return std::min(std::max(scale, MIN_WORLD_SCALE), MAX_WORLD_SCALE);
}

} // namespace

void GameApp::update(float dt, gr::Context* context, int)
{
	pinchZoom();
	publishKeys();
	volumeKeys();
	switchOrientation(context);
	switchResolution(context);

	{
		gr::Context::RenderScene scene(context);
		context->clear(m_gameLua->getBGColor(), true, true, true);
		m_gameLua->update(dt);
	}
	context->present();
	context->statistics.reset();
}

void GameApp::pinchZoom()
{
	const lang::Array<framework::TouchEvent>& list = touches();
	if (list.size() != 2)
	{
		m_zooming = false;
		return;
	}
	const float dx = static_cast<float>(list[0].x - list[1].x);
	const float dy = static_cast<float>(list[0].y - list[1].y);
	const float distance = std::sqrt(dx * dx + dy * dy);
	if (!m_zooming)
	{
		m_zooming = true;
		m_initialDistance = distance;
		m_initialScale = m_worldScale;
	}
	// Fingers that started on one point give no ratio; fingers that meet must not
	// take the scale to 0, so the pinch keeps to the wheel's range.
	if (m_initialDistance > lang::Float::MIN_VALUE && m_initialDistance < lang::Float::MAX_VALUE)
		m_worldScale = clampWorldScale(distance / m_initialDistance * m_initialScale);
}

void GameApp::publishKeys()
{
	lua::LuaTable keyPressed = m_gameLua->getTable("keyPressed");
	lua::LuaTable keyReleased = m_gameLua->getTable("keyReleased");
	lua::LuaTable keyHold = m_gameLua->getTable("keyHold");
	for (KeyType key : s_frameKeys)
	{
		bool held = isKeyDown(key);
		for (const KeyAlias& alias : s_keyAliases)
			if (alias.phoneKey == key)
				held = held || isKeyDown(alias.desktopKey);
		const char* name = toString(key);
		keyPressed.setBoolean(name, m_keyPressed[key]);
		keyReleased.setBoolean(name, m_keyReleased[key]);
		keyHold.setBoolean(name, held);
		m_keyPressed[key] = false;
		m_keyReleased[key] = false;
	}
}

void GameApp::volumeKeys()
{
	lua::LuaTable keyPressed = m_gameLua->getTable("keyPressed");
	const bool up = keyPressed.getBoolean("VOLUME_UP") || keyPressed.getBoolean("ADD");
	const bool down = keyPressed.getBoolean("VOLUME_DOWN") || keyPressed.getBoolean("SUBTRACT");
	const double steps[] = {up ? VOLUME_STEP : 0., down ? -VOLUME_STEP : 0.};
	for (double step : steps)
	{
		if (step == 0.)
			continue;
		// The step is taken from the volume as the settings show it (0.6, not the float's
		// 0.6000000238418579), so the volume goes by tenths however often it is pressed:
		// in floats, 1 - 0.1 - 0.1 is 0.79999995, and the settings would say so.
		const float stepped = lua::toLuaNumber(lua::toDecimal(m_luaResources->getMasterVolume()) + step);
		const float volume = std::max(std::min(stepped, 1.f), 0.f);
		m_luaResources->setMasterVolume(volume);
		m_gameLua->getTable("settings").setDecimal("volume", volume);
	}
}

void GameApp::switchOrientation(gr::Context* context)
{
	const float y = m_accelerometer ? m_accelerometer->getDataFiltered().y : 0.f;
	gr::Context::OrientationType orientation;
	if (context->orientation() == gr::Context::ORIENTATION_90)
	{
		if (!(y > ORIENTATION_THRESHOLD))
			return;
		orientation = gr::Context::ORIENTATION_270;
	}
	else
	{
		if (!(y <= -ORIENTATION_THRESHOLD))
			return;
		orientation = gr::Context::ORIENTATION_90;
	}
	os()->setOrientation(orientation);
	Admob::setOrientation(orientation);
	GameCenter::setOrientation(orientation);
	gCurrentOrientation = orientation;
	if (gOrientationObserver)
		gOrientationObserver->onOrientationChanged(static_cast<pf::OrientationObserver::OrientationType>(orientation));
}

void GameApp::switchResolution(gr::Context* context)
{
	if (!m_gameLua || !m_gameLua->isString("deviceModel") || m_gameLua->getString("deviceModel") != "iphone4" ||
		!m_gameLua->isBoolean("changeResolution") || !m_gameLua->getBoolean("changeResolution"))
		return;
	if (m_gameLua->getString("wantedResolution") == "FULL")
	{
		os()->setResolution(context->nativeWidth(), context->nativeHeight());
		lang::Debug::printf("Retina resolution\n");
	}
	else
	{
		os()->setResolution(context->nativeWidth() / 2, context->nativeHeight() / 2);
		lang::Debug::printf("Half resolution\n");
	}
	m_gameLua->setBoolean("changeResolution", false);
}

void GameApp::keyDown(KeyType key)
{
	if (key < 0 || key >= KEY_COUNT)
		return;
	m_keyPressed[key] = true;
	m_keyPressed[phoneKeyOf(key)] = true;
}

void GameApp::keyUp(KeyType key)
{
	if (key < 0 || key >= KEY_COUNT)
		return;
	m_keyReleased[key] = true;
	m_keyReleased[phoneKeyOf(key)] = true;
}

void GameApp::mouseMove(int x, int y)
{
	if (!m_gameLua)
		return;
	lua::LuaTable cursor = m_gameLua->getTable("cursor");
	cursor.setNumber("x", static_cast<float>(x));
	cursor.setNumber("y", static_cast<float>(y));
}

void GameApp::mouseWheel(int delta)
{
	m_previousWorldScale = m_worldScale;
	float step = m_worldScale < 1.f ? 0.1f : 0.2f;
	if (isKeyDown(KEY_SHIFT))
		step *= 0.05f;
	if ((delta < 0 && m_worldScale > MIN_WORLD_SCALE) || (delta > 0 && m_worldScale < MAX_WORLD_SCALE))
		m_worldScale += step * static_cast<float>(delta);
	m_worldScale = clampWorldScale(m_worldScale);
	if (!m_gameLua)
		return;
	lua::LuaTable cursor = m_gameLua->getTable("cursor");
	cursor.setNumber("wheel", static_cast<float>(delta));
	cursor.setBoolean("wheelTriggered", true);
}

void GameApp::setWorldScale(float scale)
{
	m_worldScale = scale;
	m_previousWorldScale = scale;
}
