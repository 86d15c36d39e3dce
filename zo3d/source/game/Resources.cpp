/*
 * Loads and keeps sprite sheets, composite sets, fonts, text sets and audio clips by name, and
 * draws, measures or plays them on request. Loading a sheet or composite set also files its
 * sprites in one shared registry, which the name-based drawing and measuring read. Drawing a
 * string needs useFont first, and a known text set needs its current locale loaded. Starting or
 * playing sound goes through requireOutput, which throws until createAudioOutput has run. The
 * create methods return plain pointers to objects the maps keep, so a reload or release can leave
 * a caller's pointer dangling.
 */
#include <game/Resources.h>
#include <audio/AudioReader.h>
#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <io/FileFormat.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/OutOfMemoryException.h>
#include <new>

namespace game
{

// The starting clip rectangle is kept here only; the context's own clip stays as it was until
// setClipRect writes both.
Resources::Resources(gr::Context* context) :
	m_context(context),
	m_clipRect(-10000, -10000, 10000, 10000),
	m_masterVolume(1.f),
	m_currentFont(nullptr),
	m_locale("en_EN")
{
}

Resources::~Resources()
{
}

// Folders do not count in the key: ui/main and menu/main both give main, so the second create call
// of the same kind returns the first object unless it asks for a reload.
lang::String Resources::keyOf(const lang::String& name)
{
	return lang::String(io::PathName(name).m_basename);
}

// The name is joined to the resource path with its folders, so a new setPath affects later loads
// and not the objects already in the maps.
lang::String Resources::fileNameOf(const lang::String& name) const
{
	return io::PathName(m_resourcePath.toString(), io::PathName(name).toString()).toString();
}

void Resources::setPath(const lang::String& path)
{
	m_resourcePath = io::PathName(path);
}

void Resources::setClipRect(const gr::Rect& rect)
{
	m_clipRect = rect;
	m_context->getRenderState2D().clip = rect;
}

// Sprite sheets and composite sprite sets

SpriteSheet* Resources::createSpriteSheet(const lang::String& name, bool reload)
{
	const lang::String key = keyOf(name);
	const lang::String fileName = fileNameOf(name);
	SpriteSheet* old = m_spriteSheets.get(key);
	if (old && !reload)
		return old;
	// The new sheet is built before the old one is touched: if loading throws, the map and the
	// registry still hold the old sheet.
	lang::Ptr<SpriteSheet> sheet = new SpriteSheet(m_context, fileName);
	// Old names go before the new ones are added. In the other order a name present in both sheets
	// would be registered and then removed again. The old sheet's own sprite list drives the
	// removal, so its map entry is replaced last.
	if (old)
		removeSpritesFromRegistry(old);
	addSpritesToRegistry(sheet, key);
	m_spriteSheets[key] = sheet;
	return sheet;
}

void Resources::releaseSpriteSheet(const lang::String& name)
{
	const lang::String key = keyOf(name);
	SpriteSheet* sheet = m_spriteSheets.get(key);
	if (!sheet)
		return;
	lang::Debug::printf("Releasing spritesheet %s\n", name.c_str());
	// The registry holds plain pointers to the sprites, so its entries must go while the sheet
	// still exists. Removing the sheet first would leave nothing to list the names from.
	removeSpritesFromRegistry(sheet);
	m_spriteSheets.remove(key);
}

// Expects the finished key. keyOf is not applied here, so a name with folders that suited
// createSpriteSheet finds nothing.
SpriteSheet* Resources::getSpriteSheet(const lang::String& key) const
{
	return m_spriteSheets.get(key);
}

CompoSpriteSet* Resources::createCompoSpriteSet(const lang::String& name, bool reload)
{
	const lang::String key = keyOf(name);
	const lang::String fileName = fileNameOf(name);
	CompoSpriteSet* old = m_compoSpriteSets.get(key);
	if (old && !reload)
		return old;
	// Same order as for sprite sheets: load, drop the old names, add the new ones, then replace
	// the map entry.
	lang::Ptr<CompoSpriteSet> set = new CompoSpriteSet(fileName, this);
	if (old)
		removeSpritesFromRegistry(old);
	addSpritesToRegistry(set, key);
	m_compoSpriteSets[key] = set;
	return set;
}

void Resources::releaseCompoSpriteSet(const lang::String& name)
{
	const lang::String key = keyOf(name);
	CompoSpriteSet* set = m_compoSpriteSets.get(key);
	if (!set)
		return;
	lang::Debug::printf("Releasing spritesheet %s\n", name.c_str());
	removeSpritesFromRegistry(set);
	m_compoSpriteSets.remove(key);
}

void Resources::addSpritesToRegistry(const SpriteSheet* sheet, const lang::String& key)
{
	for (auto it = sheet->getSprites().begin(); it != sheet->getSprites().end(); ++it)
	{
		// The entry is created if the name is new. A name already registered by another sheet or
		// set is overwritten, so the last one added answers for it. The kind must match the stored
		// pointer, because readers choose their cast by it.
		SpriteEntry& entry = m_spriteRegistry[it.key()];
		entry.kind = SpriteEntry::KIND_SPRITE;
		entry.owner = key;
		entry.object = it.value().ptr();
	}
}

void Resources::addSpritesToRegistry(const CompoSpriteSet* set, const lang::String& key)
{
	for (auto it = set->getCompoSprites().begin(); it != set->getCompoSprites().end(); ++it)
	{
		SpriteEntry& entry = m_spriteRegistry[it.key()];
		entry.kind = SpriteEntry::KIND_COMPOSPRITE;
		entry.owner = key;
		entry.object = it.value().ptr();
	}
}

void Resources::removeSpritesFromRegistry(const SpriteSheet* sheet)
{
	for (auto it = sheet->getSprites().begin(); it != sheet->getSprites().end(); ++it)
		m_spriteRegistry.remove(it.key());
}

void Resources::removeSpritesFromRegistry(const CompoSpriteSet* set)
{
	for (auto it = set->getCompoSprites().begin(); it != set->getCompoSprites().end(); ++it)
		m_spriteRegistry.remove(it.key());
}

Sprite* Resources::getSprite(const lang::String& name)
{
	// A name registered as a composite sprite gives null here rather than a pointer cast to the
	// wrong type.
	const SpriteEntry& entry = m_spriteRegistry.get(name);
	return entry.kind == SpriteEntry::KIND_SPRITE ? static_cast<Sprite*>(entry.object) : nullptr;
}

CompoSprite* Resources::getCompoSprite(const lang::String& name) const
{
	const SpriteEntry& entry = m_spriteRegistry.get(name);
	return entry.kind == SpriteEntry::KIND_COMPOSPRITE ? static_cast<CompoSprite*>(entry.object) : nullptr;
}

namespace
{

enum Measure
{
	MEASURE_WIDTH,
	MEASURE_HEIGHT,
	MEASURE_PIVOTX,
	MEASURE_PIVOTY
};

// One template serves both sprite types, which need only share the names of the four getters.
template <class T>
int measure(const T* o, Measure m)
{
	switch (m)
	{
	case MEASURE_WIDTH:		return o->getWidth();
	case MEASURE_HEIGHT:	return o->getHeight();
	case MEASURE_PIVOTX:	return o->getPivotX();
	// MEASURE_PIVOTY lands here, which also gives every path a return value.
	default:				return o->getPivotY();
	}
}

int measureEntry(const Resources::SpriteEntry& entry, Measure m)
{
	// An entry of neither kind measures 0, so the size and pivot queries do not throw on it.
	switch (entry.kind)
	{
	case Resources::SpriteEntry::KIND_SPRITE:
		return measure(static_cast<const Sprite*>(entry.object), m);
	case Resources::SpriteEntry::KIND_COMPOSPRITE:
		return measure(static_cast<const CompoSprite*>(entry.object), m);
	default:
		return 0;
	}
}

} // namespace

int Resources::getSpriteWidth(const lang::String& name) const
{
	return measureEntry(m_spriteRegistry.get(name), MEASURE_WIDTH);
}

int Resources::getSpriteHeight(const lang::String& name) const
{
	return measureEntry(m_spriteRegistry.get(name), MEASURE_HEIGHT);
}

int Resources::getSpritePivotX(const lang::String& name) const
{
	return measureEntry(m_spriteRegistry.get(name), MEASURE_PIVOTX);
}

int Resources::getSpritePivotY(const lang::String& name) const
{
	return measureEntry(m_spriteRegistry.get(name), MEASURE_PIVOTY);
}

void Resources::drawSprite(const lang::String& name, float x, float y, Anchor anchor) const
{
	const SpriteEntry& entry = m_spriteRegistry.get(name);
	if (entry.kind == SpriteEntry::KIND_SPRITE)
		static_cast<const Sprite*>(entry.object)->draw(m_context, x, y, anchor);
	else if (entry.kind == SpriteEntry::KIND_COMPOSPRITE)
		static_cast<const CompoSprite*>(entry.object)->draw(m_context, x, y, anchor);
}

void Resources::drawSprite(const lang::String& name, float x, float y, float width, float height,
	Anchor anchor) const
{
	const SpriteEntry& entry = m_spriteRegistry.get(name);
	// The requested size reaches a plain sprite only; a composite one is drawn by the same unsized
	// call as in the other overload.
	if (entry.kind == SpriteEntry::KIND_SPRITE)
		static_cast<const Sprite*>(entry.object)->draw(m_context, x, y, width, height, anchor);
	else if (entry.kind == SpriteEntry::KIND_COMPOSPRITE)
		static_cast<const CompoSprite*>(entry.object)->draw(m_context, x, y, anchor);
}

// Fonts and texts

IFont* Resources::createBitmapFont(const lang::String& name, bool reload)
{
	const lang::String key = keyOf(name);
	const lang::String fileName = fileNameOf(name);
	IFont* old = m_fonts.get(key);
	if (old && !reload)
		return old;
	lang::Ptr<IFont> font = new BitmapFont(m_context, fileName);
	// The current font holds no reference: a reload of it under the same key
	// makes the new font current rather than leave a pointer to the old one.
	if (old && old == m_currentFont)
		m_currentFont = font;
	m_fonts[key] = font;
	return font;
}

IFont* Resources::createSystemFont(const lang::String&, bool)
{
	return nullptr;
}

void Resources::releaseFont(const lang::String& name)
{
	const lang::String key = keyOf(name);
	IFont* font = m_fonts.get(key);
	if (!font)
		return;
	lang::Debug::printf("Releasing font %s\n", name.c_str());
	// The current font is a plain pointer, so it is cleared before the map drops the font. Text
	// calls then throw in requireFont until useFont picks another.
	if (font == m_currentFont)
	{
		m_currentFont = nullptr;
		m_currentFontName = lang::String();
	}
	m_fonts.remove(key);
}

void Resources::useFont(const lang::String& key)
{
	// An unknown key leaves the previous font in use. As in getSpriteSheet, the key must come
	// without folders.
	IFont* font = m_fonts.get(key);
	if (!font)
		return;
	m_currentFont = font;
	m_currentFontName = key;
}

// Callers use the result without a null check, since a missing font ends in the exception here.
// The message names the operation that needed it.
const IFont* Resources::requireFont(const char* message) const
{
	if (!m_currentFont)
		lang::throwError<lang::Exception>(lang::Format(message));
	return m_currentFont;
}

int Resources::getFontHeight() const
{
	const IFont* font = requireFont("No font is set while trying to get font height!");
	// Leading is not included: a maximum ascent of 12 and descent of 4 give 16, whatever the
	// leading.
	return font->getMaxAscending() + font->getMaxDescending();
}

int Resources::getFontMaxAscending() const
{
	return requireFont("No font is set while trying to get font max ascending")->getMaxAscending();
}

int Resources::getFontMaxDescending() const
{
	return requireFont("No font is set while trying to get font max descending")->getMaxDescending();
}

int Resources::getFontLeading() const
{
	return requireFont("No font is set while trying to get font leading")->getLeading();
}

int Resources::getFontTracking() const
{
	return requireFont("No font is set while trying to get font tracking")->getTracking();
}

int Resources::getStringWidth(const lang::String& text, int first, int count) const
{
	return requireFont("No font is set while trying to get string width")->getStringWidth(text, first, count);
}

TextGroupSet* Resources::createTextGroupSet(const lang::String& name, bool reload)
{
	const lang::String key = keyOf(name);
	const lang::String fileName = fileNameOf(name);
	TextGroupSet* old = m_textGroupSets.get(key);
	if (old && !reload)
		return old;
	lang::Ptr<TextGroupSet> set = new TextGroupSet(fileName);
	m_textGroupSets[key] = set;
	// The set refuses languages it has no code for, so the codes must be read before any group can
	// be loaded. No texts are loaded yet; that is left to loadLocale.
	set->loadLocaleCodes();
	return set;
}

void Resources::releaseTextGroupSet(const lang::String& name)
{
	const lang::String key = keyOf(name);
	if (!m_textGroupSets.get(key))
		return;
	lang::Debug::printf("Releasing textgroupset %s\n", name.c_str());
	m_textGroupSets.remove(key);
}

void Resources::loadLocale(const lang::String& set, const lang::String& language)
{
	TextGroupSet* texts = m_textGroupSets.get(set);
	if (!texts)
		return;
	// Dropping all groups first leaves the set with just the language loaded next, or with every
	// language if "ALL" is passed. The current locale is not changed by this, so useLocale has to
	// name a loaded code as well.
	texts->releaseTextGroup("ALL");
	texts->loadTextGroup(language);
}

void Resources::useLocale(const lang::String& code)
{
	m_locale = code;
}

lang::String Resources::getString(const lang::String& set, const lang::String& id) const
{
	// An unknown set gives the id back as the text, and so does an unknown id in a loaded group. A
	// known set whose group for the current locale is not loaded throws instead.
	const TextGroupSet* texts = m_textGroupSets.get(set);
	if (!texts)
		return id;
	return texts->getTextGroup(m_locale)->get(id);
}

void Resources::drawString(const lang::String& set, const lang::String& id, float x, float y, Anchor anchor) const
{
	const IFont* font = requireFont("No font is set while trying to draw string");
	font->drawString(m_context, getString(set, id), x, y, anchor);
}

// Sound

audio::AudioOutput* Resources::createAudioOutput(const audio::AudioConfiguration& configuration)
{
	// Clearing first lets go of the old output before the new one is constructed; a single
	// assignment would keep both alive for a moment. If the constructor throws, no output is set.
	m_audioOutput = nullptr;
	m_audioOutput = new audio::AudioOutput(configuration);
	// A volume chosen before there was an output, or on an earlier one, is carried over here.
	m_audioOutput->setMasterVolume(m_masterVolume);
	return m_audioOutput;
}

audio::AudioInput* Resources::createAudioInput(const audio::AudioConfiguration& configuration)
{
	m_audioInput = nullptr;
	m_audioInput = new audio::AudioInput(configuration);
	return m_audioInput;
}

audio::AudioOutput* Resources::requireOutput(const char* message) const
{
	if (!m_audioOutput)
		lang::throwError<lang::Exception>(lang::Format(message));
	return m_audioOutput;
}

bool Resources::startAudioOutput()
{
	return requireOutput("Trying to start audio output but no audio output has been created")->startOutput();
}

// Without an output there is nothing to stop, so this returns quietly where startAudioOutput
// throws. The two input methods differ in the same way.
void Resources::stopAudioOutput()
{
	if (m_audioOutput)
		m_audioOutput->stopOutput();
}

bool Resources::startAudioInput()
{
	if (!m_audioInput)
		lang::throwError<lang::Exception>(lang::Format("Trying to start audio input but no audio input has been created"));
	return m_audioInput->startInput();
}

void Resources::stopAudioInput()
{
	if (m_audioInput)
		m_audioInput->stopInput();
}

void Resources::setMasterVolume(float volume)
{
	// The stored volume is never below zero: -0.2 is kept as 0, and so is NaN, which fails the
	// comparison. There is no upper limit here.
	m_masterVolume = volume > 0.f ? volume : 0.f;
	if (m_audioOutput)
		m_audioOutput->setMasterVolume(volume);
}

float Resources::getMasterVolume() const
{
	// The player's volume, not the output's: the volume keys step from it, and
	// without a sound device there is no output to ask.
	return m_masterVolume;
}

audio::AudioClip* Resources::createAudio(const lang::String& file, const lang::String& name, bool stream)
{
	audio::AudioOutput* output = requireOutput("Trying to create audio but no audio output has been created");
	const lang::String path = io::PathName(m_resourcePath.toString(), io::PathName(file).toString()).toString();
	const io::FileFormat format = io::guessFileFormat(file);

	lang::Ptr<audio::AudioClip> clip;
	// Streamed and MP3 clips get just the path. Other formats are read whole into memory below, so
	// passing false for stream makes no difference to an MP3.
	if (stream || format == io::FILEFORMAT_MP3)
	{
		clip = new audio::AudioClip(output, path);
	}
	else
	{
		io::FileInputStream in(path);
		lang::Ptr<audio::AudioReader> reader = new audio::AudioReader(&in, format);
		// The reader has already cut the declared size to the bytes the file holds.
		const int size = reader->dataSize();
		if (size < 0)
			lang::throwError<io::IOException>(lang::Format("Invalid audio data size in {0}", path));
		unsigned char* buffer = nullptr;
		// Empty audio data is accepted: the buffer stays null, nothing is read, and the clip is
		// made with size 0.
		if (size > 0)
		{
			// The nothrow form reports failure as null, which is turned into the library's own
			// exception. The trailing parentheses zero the bytes, so the buffer never holds
			// leftover memory.
			buffer = new (std::nothrow) unsigned char[size]();
			if (!buffer)
				lang::throw_OutOfMemoryException();
		}
		// The buffer is a plain array with no owner, so a failing read or clip constructor would
		// leak it without the catch block.
		try
		{
			if (size > 0)
				reader->readData(buffer, 0, size);
			const audio::AudioConfiguration config(reader->channels(), reader->bitsPerSample(), reader->sampleRate());
			clip = new audio::AudioClip(output, buffer, size, config);
		}
		catch (...)
		{
			delete[] buffer;
			throw;
		}
		delete[] buffer;
	}

	// The map changes only after the new clip has loaded, so a failed load leaves the old clip
	// usable. The old one is stopped before its entry is overwritten, while its pointer is still
	// valid. Clips are stored under the name as given, without keyOf.
	audio::AudioClip* old = m_audioClips.get(name);
	if (old)
		output->stopClip(old);
	m_audioClips[name] = clip;
	return clip;
}

int Resources::playAudio(const lang::String& name, float volume, bool loop, int track) const
{
	audio::AudioOutput* output = requireOutput("Trying to play audio clip but no audio output has been created");
	// An unknown clip is reported as -1, while a missing output has already thrown.
	audio::AudioClip* clip = m_audioClips.get(name);
	if (!clip)
		return -1;
	return output->playClip(clip, volume, loop, track);
}

bool Resources::isAudioPlaying(int id) const
{
	return m_audioOutput ? m_audioOutput->isClipPlaying(id) : false;
}

bool Resources::isAudioPlaying(const lang::String& name) const
{
	audio::AudioClip* clip = m_audioClips.get(name);
	// A missing output or clip counts as not playing, so callers can poll without checking first.
	if (!m_audioOutput || !clip)
		return false;
	return m_audioOutput->isClipPlaying(clip);
}

void Resources::stopAudio(const lang::String& name) const
{
	audio::AudioOutput* output = requireOutput("Trying to stop audio clip but no audio output has been created");
	// An unknown name is ignored, unlike a missing output.
	audio::AudioClip* clip = m_audioClips.get(name);
	if (clip)
		output->stopClip(clip);
}

void Resources::stopAllAudio() const
{
	requireOutput("Trying to stop all audio clips but no audio output has been created")->stopClips();
}

} // game
