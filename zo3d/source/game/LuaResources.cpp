/*
 * Offers the game's resources to Lua scripts as the global table res. The constructor binds script
 * names to methods, which translate between Lua values and calls on the shared m_resources.
 * Methods bound with registerMethod have typed parameters and results; those bound with
 * registerLuaMethod read their arguments from the Lua stack by position, which allows optional
 * ones, and return the number of results they pushed. Sprites, fonts, texts and sounds are
 * referred to by name, so scripts hold no pointers to them.
 */
#include <game/LuaResources.h>
#include <lang/Integer.h>
#include <lang/Ptr.h>
#include <pf/Launcher.h>

namespace game
{

namespace
{

/** The optional reload flag of the create functions: only a boolean true counts. */
bool reloadFlag(lua::LuaState* state)
{
	// Lua itself treats 0 and "" as true, so the type test is what keeps such values from setting
	// the flag. The count is checked first because position 2 may be absent.
	return state->top() >= 2 && state->isBoolean(2) && state->toBoolean(2);
}

// The word itself decides which axis changes, so a script may give the vertical and horizontal
// words in either order, or just one and keep the other default. An unknown word throws, and
// nothing is drawn.
void applyWord(lua::LuaState* state, int index, Anchor* anchor)
{
	anchor->fromString(state->toString(index));
}

} // namespace

LuaResources::LuaResources(lua::LuaState* state, gr::Context* context) :
	lua::LuaObject(state),
	m_resources(context)
{
	// The functions are registered before the table becomes visible as res, so a script that finds
	// the table finds them too.
	registerFunctions();
	state->globals().setTable("res", this);
}

LuaResources::~LuaResources()
{
}

void LuaResources::registerFunctions()
{
	registerMethod("setPath", this, &LuaResources::setPath);
	registerLuaMethod("createSpriteSheet", this, &LuaResources::createSpriteSheet);
	registerLuaMethod("createCompoSpriteSet", this, &LuaResources::createCompoSpriteSet);
	registerLuaMethod("createBitmapFont", this, &LuaResources::createBitmapFont);
	registerLuaMethod("createSystemFont", this, &LuaResources::createSystemFont);
	registerLuaMethod("createTextGroupSet", this, &LuaResources::createTextGroupSet);
	registerMethod("createAudioOutput", this, &LuaResources::createAudioOutput);
	registerMethod("createAudioInput", this, &LuaResources::createAudioInput);
	registerLuaMethod("createAudio", this, &LuaResources::createAudio);
	registerMethod("releaseSpriteSheet", this, &LuaResources::releaseSpriteSheet);
	registerMethod("releaseCompoSpriteSet", this, &LuaResources::releaseCompoSpriteSet);
	registerMethod("releaseFont", this, &LuaResources::releaseFont);
	registerMethod("releaseTextGroupSet", this, &LuaResources::releaseTextGroupSet);
	registerMethod("loadLocale", this, &LuaResources::loadLocale);
	registerMethod("useLocale", this, &LuaResources::useLocale);
	registerMethod("useFont", this, &LuaResources::useFont);
	registerLuaMethod("drawSprite", this, &LuaResources::drawSprite);
	// Composites share the handler of plain sprites, arguments and defaults included; telling the
	// two apart by name is left to m_resources.
	registerLuaMethod("drawCompoSprite", this, &LuaResources::drawSprite);
	registerLuaMethod("drawString", this, &LuaResources::drawString);
	registerMethod("setClipRect", this, &LuaResources::setClipRect);
	registerMethod("getString", this, &LuaResources::getString);
	registerLuaMethod("playAudio", this, &LuaResources::playAudio);
	registerMethod("stopAudio", this, &LuaResources::stopAudio);
	registerMethod("stopAllAudio", this, &LuaResources::stopAllAudio);
	registerLuaMethod("isAudioPlaying", this, &LuaResources::isAudioPlaying);
	registerLuaMethod("getSpriteBounds", this, &LuaResources::getSpriteBounds);
	registerLuaMethod("getSpritePivot", this, &LuaResources::getSpritePivot);
	registerLuaMethod("getCompoSpriteBounds", this, &LuaResources::getCompoSpriteBounds);
	registerLuaMethod("getCompoSpriteData", this, &LuaResources::getCompoSpriteData);
	registerMethod("getStringWidth", this, &LuaResources::getStringWidth);
	registerMethod("getFontMaxAscending", this, &LuaResources::getFontMaxAscending);
	registerMethod("getFontMaxDescending", this, &LuaResources::getFontMaxDescending);
	registerMethod("getFontLeading", this, &LuaResources::getFontLeading);
	registerMethod("getFontTracking", this, &LuaResources::getFontTracking);
	registerMethod("getFontHeight", this, &LuaResources::getFontHeight);
	registerMethod("getLocale", this, &LuaResources::getLocale);
	registerMethod("startAudioOutput", this, &LuaResources::startAudioOutput);
	registerMethod("stopAudioOutput", this, &LuaResources::stopAudioOutput);
	registerMethod("startAudioInput", this, &LuaResources::startAudioInput);
	registerMethod("stopAudioInput", this, &LuaResources::stopAudioInput);
	registerMethod("setMasterVolume", this, &LuaResources::setMasterVolume);
	registerMethod("setTrackVolume", this, &LuaResources::setTrackVolume);
	registerMethod("getTrackVolume", this, &LuaResources::getTrackVolume);
	registerMethod("openURL", this, &LuaResources::openURL);
}

float LuaResources::getMasterVolume()
{
	return m_resources.getMasterVolume();
}

void LuaResources::setMasterVolume(float volume)
{
	m_resources.setMasterVolume(volume);
}

void LuaResources::setPath(lang::String path)
{
	m_resources.setPath(path);
}

void LuaResources::createAudioOutput(float channels, float bitsPerSample, float samplesPerSecond)
{
	// Script numbers arrive as floats and are converted to the integers that the configuration
	// takes, in the order channels, bits, rate: 2, 16, 44100 for example. A float holds whole
	// numbers exactly up to 16777216, so common rates lose nothing.
	m_resources.createAudioOutput(
		audio::AudioConfiguration(lang::Integer::fromDouble(channels), lang::Integer::fromDouble(bitsPerSample), lang::Integer::fromDouble(samplesPerSecond)));
}

void LuaResources::createAudioInput(float channels, float bitsPerSample, float samplesPerSecond)
{
	m_resources.createAudioInput(
		audio::AudioConfiguration(lang::Integer::fromDouble(channels), lang::Integer::fromDouble(bitsPerSample), lang::Integer::fromDouble(samplesPerSecond)));
}

void LuaResources::releaseSpriteSheet(lang::String name)
{
	m_resources.releaseSpriteSheet(name);
}

void LuaResources::releaseCompoSpriteSet(lang::String name)
{
	m_resources.releaseCompoSpriteSet(name);
}

void LuaResources::releaseFont(lang::String name)
{
	// Bitmap and system fonts have separate create functions but are both released by name through
	// this one.
	m_resources.releaseFont(name);
}

void LuaResources::releaseTextGroupSet(lang::String name)
{
	m_resources.releaseTextGroupSet(name);
}

void LuaResources::loadLocale(lang::String set, lang::String language)
{
	m_resources.loadLocale(set, language);
}

void LuaResources::useLocale(lang::String code)
{
	m_resources.useLocale(code);
}

void LuaResources::useFont(lang::String name)
{
	m_resources.useFont(name);
}

void LuaResources::setClipRect(float x, float y, float width, float height)
{
	gr::Rect rect;
	rect.setLeft(lang::Integer::fromDouble(x));
	// The rectangle stores edges, not a size: x 10 with width 30 gives left 10 and right 40. The
	// sum is formed in double before the conversion, so fractions of both parts count together and
	// large values are not rounded as a float sum would be.
	rect.setRight(lang::Integer::fromDouble(static_cast<double>(x) + width));
	rect.setTop(lang::Integer::fromDouble(y));
	rect.setBottom(lang::Integer::fromDouble(static_cast<double>(y) + height));
	m_resources.setClipRect(rect);
}

lang::String LuaResources::getString(lang::String set, lang::String id)
{
	return m_resources.getString(set, id);
}

void LuaResources::stopAudio(lang::String name)
{
	m_resources.stopAudio(name);
}

void LuaResources::stopAllAudio()
{
	m_resources.stopAllAudio();
}

float LuaResources::getStringWidth(lang::String text)
{
	// The largest int as count means the whole text; a bitmap font cuts it to the units that
	// exist.
	return static_cast<float>(m_resources.getStringWidth(text, 0, 2147483647));
}

float LuaResources::getFontMaxAscending()
{
	return static_cast<float>(m_resources.getFontMaxAscending());
}

float LuaResources::getFontMaxDescending()
{
	return static_cast<float>(m_resources.getFontMaxDescending());
}

float LuaResources::getFontLeading()
{
	return static_cast<float>(m_resources.getFontLeading());
}

float LuaResources::getFontTracking()
{
	return static_cast<float>(m_resources.getFontTracking());
}

float LuaResources::getFontHeight()
{
	return static_cast<float>(m_resources.getFontHeight());
}

lang::String LuaResources::getLocale()
{
	return m_resources.getLocale();
}

void LuaResources::startAudioOutput()
{
	m_resources.startAudioOutput();
}

void LuaResources::stopAudioOutput()
{
	m_resources.stopAudioOutput();
}

void LuaResources::startAudioInput()
{
	m_resources.startAudioInput();
}

void LuaResources::stopAudioInput()
{
	m_resources.stopAudioInput();
}

void LuaResources::setTrackVolume(float volume, float track)
{
	// A script may set volumes without an audio output; the request is then dropped, not kept for
	// an output created later.
	audio::AudioOutput* output = m_resources.getAudioOutput();
	if (output)
		output->setTrackVolume(volume, lang::Integer::fromDouble(track));
}

float LuaResources::getTrackVolume(float track)
{
	audio::AudioOutput* output = m_resources.getAudioOutput();
	// Without an output the answer is 0, which a script cannot tell from a muted track.
	return output ? output->getTrackVolume(lang::Integer::fromDouble(track)) : 0.f;
}

bool LuaResources::openURL(lang::String url)
{
	// The launcher lives for this call only, also when it throws.
	lang::Ptr<pf::Launcher> launcher = new pf::Launcher();
	return launcher->openURL(url);
}

int LuaResources::createSpriteSheet(lua::LuaState* state)
{
	// The name is taken from position 1, so this is called with a dot, as in
	// res.createSpriteSheet(name, true). A colon call would put the table there and move the name
	// to position 2. The other create functions read their arguments the same way.
	m_resources.createSpriteSheet(state->toString(1), reloadFlag(state));
	return 0;
}

int LuaResources::createCompoSpriteSet(lua::LuaState* state)
{
	m_resources.createCompoSpriteSet(state->toString(1), reloadFlag(state));
	return 0;
}

int LuaResources::createBitmapFont(lua::LuaState* state)
{
	m_resources.createBitmapFont(state->toString(1), reloadFlag(state));
	return 0;
}

int LuaResources::createSystemFont(lua::LuaState* state)
{
	m_resources.createSystemFont(state->toString(1), reloadFlag(state));
	return 0;
}

int LuaResources::createTextGroupSet(lua::LuaState* state)
{
	m_resources.createTextGroupSet(state->toString(1), reloadFlag(state));
	return 0;
}

int LuaResources::createAudio(lua::LuaState* state)
{
	const lang::String file = state->toString(1);
	const lang::String name = state->toString(2);
	// Leaving the third argument out means streaming. The test is on the argument count, so an
	// explicit nil in position 3 is read as a boolean and gives false.
	const bool stream = state->top() < 3 ? true : state->toBoolean(3);
	m_resources.createAudio(file, name, stream);
	return 0;
}

int LuaResources::drawSprite(lua::LuaState* state)
{
	const int n = state->top();
	// A number in position 2 means the name comes first; otherwise position 1
	// holds something else (the table itself in a colon call) and is skipped.
	const int base = state->isNumber(2) ? 1 : 2;
	// res.drawSprite("hero", 10, 20) has 10 in position 2, so base is 1 and x is read from
	// position 2. res:drawSprite("hero", 10, 20) has the name there, so base is 2 and x comes from
	// position 3.
	const lang::String name = state->toString(base);
	const float x = state->toNumber(base + 1);
	const float y = state->toNumber(base + 2);
	// Without words the sprite's pivot lands on x and y, unlike drawString, which starts from the
	// top left corner.
	Anchor anchor(Anchor::VPIVOT, Anchor::HPIVOT);
	if (n >= base + 3)
		applyWord(state, base + 3, &anchor);
	if (n >= base + 4)
		applyWord(state, base + 4, &anchor);
	// A size counts only when width and height are both present, and they follow two anchor words:
	// in a dot call with "TOP", "LEFT", 64, 32 after the position, n is 7 and equals base + 6. A
	// width alone is ignored and the sprite is drawn without a size.
	if (n >= base + 6)
	{
		const float width = state->toNumber(base + 5);
		const float height = state->toNumber(base + 6);
		m_resources.drawSprite(name, x, y, width, height, anchor);
	}
	else
	{
		m_resources.drawSprite(name, x, y, anchor);
	}
	return 0;
}

int LuaResources::drawString(lua::LuaState* state)
{
	const int n = state->top();
	// The text is named by its set and id, not passed as a literal. Positions are fixed here, with
	// no allowance for a colon call as in drawSprite.
	const lang::String set = state->toString(1);
	const lang::String id = state->toString(2);
	const float x = state->toNumber(3);
	const float y = state->toNumber(4);
	Anchor anchor(Anchor::TOP, Anchor::LEFT);
	if (n >= 5)
		applyWord(state, 5, &anchor);
	if (n >= 6)
		applyWord(state, 6, &anchor);
	m_resources.drawString(set, id, x, y, anchor);
	return 0;
}

int LuaResources::playAudio(lua::LuaState* state)
{
	const int n = state->top();
	const lang::String name = state->toString(1);
	// Trailing arguments may be left out from the right: playAudio("theme", 0.5) plays at half
	// volume, without looping, on track 0. To choose a track, a script must also give volume and
	// loop.
	const float volume = n >= 2 ? state->toNumber(2) : 1.f;
	const bool loop = n >= 3 ? state->toBoolean(3) : false;
	const int track = n >= 4 ? lang::Integer::fromDouble(state->toNumber(4)) : 0;
	state->pushNumber(static_cast<lua::LuaNumber>(m_resources.playAudio(name, volume, loop, track)));
	return 1;
}

int LuaResources::isAudioPlaying(lua::LuaState* state)
{
	bool playing = false;
	// Numbers are tested first because Lua's string test accepts them too; in the other order a
	// number would be looked up as a name. By the same conversion rule a string such as "12" is
	// taken as a number. Values of other types answer false.
	if (state->isNumber(1))
		playing = m_resources.isAudioPlaying(lang::Integer::fromDouble(state->toNumber(1)));
	else if (state->isString(1))
		playing = m_resources.isAudioPlaying(lang::String(state->toString(1)));
	state->pushBoolean(playing);
	return 1;
}

namespace
{

/** The name of the sprite queries: alone in position 1, else in position 2. */
lang::String queriedName(lua::LuaState* state)
{
	// res.getSpriteBounds("hero") passes one argument, while res:getSpriteBounds("hero") passes
	// two, with the table first.
	return state->toString(state->top() == 1 ? 1 : 2);
}

} // namespace

int LuaResources::getSpriteBounds(lua::LuaState* state)
{
	const lang::String name = queriedName(state);
	// Results reach the script in the order they are pushed: width, then height.
	state->pushNumber(static_cast<lua::LuaNumber>(m_resources.getSpriteWidth(name)));
	state->pushNumber(static_cast<lua::LuaNumber>(m_resources.getSpriteHeight(name)));
	return 2;
}

int LuaResources::getSpritePivot(lua::LuaState* state)
{
	const lang::String name = queriedName(state);
	state->pushNumber(static_cast<lua::LuaNumber>(m_resources.getSpritePivotX(name)));
	state->pushNumber(static_cast<lua::LuaNumber>(m_resources.getSpritePivotY(name)));
	return 2;
}

int LuaResources::getCompoSpriteBounds(lua::LuaState* state)
{
	const lang::String name = queriedName(state);
	const int w = m_resources.getSpriteWidth(name);
	const int h = m_resources.getSpriteHeight(name);
	const int px = m_resources.getSpritePivotX(name);
	const int py = m_resources.getSpritePivotY(name);
	// The four results are the left, top, right and bottom edges relative to the pivot, not a
	// position and size. Width 20 with pivot x -5 gives left 5 and right 25; height 10 with pivot
	// y 4 gives top -4 and bottom 6.
	state->pushNumber(static_cast<lua::LuaNumber>(-px));
	state->pushNumber(static_cast<lua::LuaNumber>(-py));
	state->pushNumber(static_cast<lua::LuaNumber>(w - px));
	state->pushNumber(static_cast<lua::LuaNumber>(h - py));
	return 4;
}

int LuaResources::getCompoSpriteData(lua::LuaState* state)
{
	const lang::String name = state->toString(1);
	// The result table is pushed before the lookup, so a name without a composite returns an empty
	// table and a script can loop over it without a nil test.
	state->newTable();
	const CompoSprite* compo = m_resources.getCompoSprite(name);
	const int count = compo ? compo->getSpriteCount() : 0;
	for (int i = 0; i < count; ++i)
	{
		const CompoSprite::Entry& entry = compo->getSpriteEntry(i);
		// Each part becomes a small array of name, x and y. rawSetI takes the value from the top
		// of the stack and stores it in the table below, at -2, so after three rounds this table
		// is on top again.
		state->newTable();
		state->pushString(entry.spriteName);
		state->rawSetI(-2, 1);
		state->pushNumber(entry.x);
		state->rawSetI(-2, 2);
		state->pushNumber(entry.y);
		state->rawSetI(-2, 3);
		// Now -2 is the outer table, which receives the finished part. Lua arrays start at 1, so
		// part 0 goes to index 1.
		state->rawSetI(-2, i + 1);
	}
	return 1;
}

} // game
