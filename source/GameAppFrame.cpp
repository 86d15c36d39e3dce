// The game's frame and the input it records between frames.
#include "GameApp.h"

#include <GameLua.h>

#include <gr/Context.h>
#include <lua/LuaTable.h>

namespace
{

// The keys whose state reaches the scripts every frame, in this order.
const framework::App::KeyType s_frameKeys[] = {framework::App::KEY_LBUTTON, framework::App::KEY_BACK,
	framework::App::KEY_MENU, framework::App::KEY_VOLUME_UP, framework::App::KEY_VOLUME_DOWN};

} // namespace

void GameApp::update(float dt, gr::Context* context, int)
{
	lua::LuaTable keyPressed = m_gameLua->getTable("keyPressed");
	lua::LuaTable keyReleased = m_gameLua->getTable("keyReleased");
	lua::LuaTable keyHold = m_gameLua->getTable("keyHold");
	for (KeyType key : s_frameKeys)
	{
		const char* name = toString(key);
		keyPressed.setBoolean(name, m_keyPressed[key]);
		keyReleased.setBoolean(name, m_keyReleased[key]);
		keyHold.setBoolean(name, isKeyDown(key));
		m_keyPressed[key] = false;
		m_keyReleased[key] = false;
	}

	{
		gr::Context::RenderScene scene(context);
		context->clear(m_gameLua->getBGColor(), true, true, true);
		m_gameLua->update(dt);
	}
	context->present();
	context->statistics.reset();
}

void GameApp::keyDown(KeyType key)
{
	if (key >= 0 && key < KEY_COUNT)
		m_keyPressed[key] = true;
}

void GameApp::keyUp(KeyType key)
{
	if (key >= 0 && key < KEY_COUNT)
		m_keyReleased[key] = true;
}

void GameApp::mouseMove(int x, int y)
{
	if (!m_gameLua)
		return;
	lua::LuaTable cursor = m_gameLua->getTable("cursor");
	cursor.setNumber("x", static_cast<float>(x));
	cursor.setNumber("y", static_cast<float>(y));
}
