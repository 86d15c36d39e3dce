// The script host's part of a frame.
#include <GameLua.h>

#include "GameApp.h"

#include <framework/App.h>
#include <game/Resources.h>
#include <gr/Context.h>
#include <lang/Format.h>
#include <lua/LuaException.h>
#include <audio/common/AudioOutput.h>

#include <stdio.h>

namespace
{

const char* const s_rollingClips[] = {"wood_rolling", "rock_rolling", "light_rolling", "snowball_rolling"};

const double ZOOM_STEP_FACTOR = 0.5;

} // namespace

void GameLua::update(float dt)
{
	const GameApp* app = dynamic_cast<const GameApp*>(m_app);

	if (app && app->isAudioActive() && isTable("settings"))
	{
		lua::LuaTable settings = getTable("settings");
		audio::AudioOutput* output = m_resources->getAudioOutput();
		if (settings.isBoolean("audioEnabled") && settings.getBoolean("audioEnabled") && output && !output->isStarted())
			m_resources->startAudioOutput();
	}

	setNumber("screenWidth", static_cast<float>(m_context->width()));
	setNumber("screenHeight", static_cast<float>(m_context->height()));

	if (app && app->getWorldScale() != app->getPreviousWorldScale())
	{
		const double zoom = static_cast<double>(getNumber("zoomLevel")) +
			(static_cast<double>(app->getWorldScale()) - app->getPreviousWorldScale()) * ZOOM_STEP_FACTOR;
		setNumber("zoomLevel", static_cast<float>(zoom));
	}

	lua::LuaTable touches(m_state);
	const lang::Array<framework::TouchEvent>& list = m_app->touches();
	for (int i = 0; i < list.size(); ++i)
	{
		lua::LuaTable touch(m_state);
		touch.setNumber("x", static_cast<float>(list[i].x));
		touch.setNumber("y", static_cast<float>(list[i].y));
		char key[32];
		snprintf(key, sizeof(key), "%d", static_cast<int>(reinterpret_cast<intptr_t>(list[i].id)));
		touches.setTable(key, touch);
	}
	setTable("touches", touches);
	setNumber("touchcount", static_cast<float>(list.size()));

	if (m_physicsEnabled)
		lang::throwError<lua::LuaException>(lua::LuaException(lang::Format("The physics step is not available yet")));
	// Without an audio output (a machine with no sound device) nothing plays, so
	// there is nothing to stop; asking would fail the frame.
	if (m_resources->getAudioOutput())
	{
		for (const char* clip : s_rollingClips)
			m_resources->stopAudio(clip);
	}

	call<float, float>("update", dt, dt);
}
