#ifndef GAME_LUARESOURCES_H
#define GAME_LUARESOURCES_H

#include <game/Resources.h>
#include <lua/LuaObject.h>

namespace gr
{
class Context;
}

namespace game
{

/**
 * The script face of the resource registry: the global table "res", whose
 * functions load, draw, measure and release the toolkit's resources, play
 * sounds and open web addresses. It holds the one registry of the game.
 *
 * Typed functions are called with a dot; the stack-form ones read their own
 * arguments and take optional ones. Destroying the object destroys the
 * registry and disarms the table's functions: a script that calls one
 * afterwards gets a LuaException.
 */
class LuaResources : public lua::LuaObject
{
public:
	/** Builds the registry and publishes the table as the global "res". */
	LuaResources(lua::LuaState* state, gr::Context* context);
	~LuaResources() override;

	Resources* getResources() { return &m_resources; }

	/** Native only: scripts have no master-volume query. */
	float getMasterVolume();
	void setMasterVolume(float volume);

	// Typed script functions

	void setPath(lang::String path);
	void createAudioOutput(float channels, float bitsPerSample, float samplesPerSecond);
	void createAudioInput(float channels, float bitsPerSample, float samplesPerSecond);
	void releaseSpriteSheet(lang::String name);
	void releaseCompoSpriteSet(lang::String name);
	void releaseFont(lang::String name);
	void releaseTextGroupSet(lang::String name);
	void loadLocale(lang::String set, lang::String language);
	void useLocale(lang::String code);
	void useFont(lang::String name);
	/** The rectangle from x, y, x + width, y + height, each truncated after the sum. */
	void setClipRect(float x, float y, float width, float height);
	lang::String getString(lang::String set, lang::String id);
	void stopAudio(lang::String name);
	void stopAllAudio();
	float getStringWidth(lang::String text);
	float getFontMaxAscending();
	float getFontMaxDescending();
	float getFontLeading();
	float getFontTracking();
	float getFontHeight();
	lang::String getLocale();
	void startAudioOutput();
	void stopAudioOutput();
	void startAudioInput();
	void stopAudioInput();
	void setTrackVolume(float volume, float track);
	float getTrackVolume(float track);
	bool openURL(lang::String url);

	// Stack-form script functions

	int createSpriteSheet(lua::LuaState* state);
	int createCompoSpriteSet(lua::LuaState* state);
	int createBitmapFont(lua::LuaState* state);
	int createSystemFont(lua::LuaState* state);
	int createTextGroupSet(lua::LuaState* state);
	int createAudio(lua::LuaState* state);
	/** (name, x, y [, word [, word [, width, height]]]) or the same after one leading value. */
	int drawSprite(lua::LuaState* state);
	/** (set, id, x, y [, word [, word]]), placed by the top-left corner unless words say otherwise. */
	int drawString(lua::LuaState* state);
	int playAudio(lua::LuaState* state);
	int isAudioPlaying(lua::LuaState* state);
	int getSpriteBounds(lua::LuaState* state);
	int getSpritePivot(lua::LuaState* state);
	int getCompoSpriteBounds(lua::LuaState* state);
	int getCompoSpriteData(lua::LuaState* state);

private:
	Resources m_resources;

	void registerFunctions();

	LuaResources(const LuaResources&) = delete;
	LuaResources& operator=(const LuaResources&) = delete;
};

} // game

#endif
