#ifndef GAME_RESOURCES_H
#define GAME_RESOURCES_H

#include <audio/AudioClip.h>
#include <audio/AudioConfiguration.h>
#include <audio/common/AudioInput.h>
#include <audio/common/AudioOutput.h>
#include <game/Anchor.h>
#include <game/BitmapFont.h>
#include <game/CompoSpriteSet.h>
#include <game/IFont.h>
#include <game/SpriteProvider.h>
#include <game/SpriteSheet.h>
#include <game/TextGroupSet.h>
#include <gr/Rect.h>
#include <io/PathName.h>
#include <lang/HashTable.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace gr
{
class Context;
}

namespace game
{

/**
 * The one registry of a game's 2-D resources: sprite sheets, composite
 * sprite sets, fonts, localised text sets, sound clips and the audio output
 * and input. Resources are stored under the base name of the file name
 * given to their create call (gfx/menu.dat is "menu"); their files are
 * found below the resource path.
 *
 * Every sprite name of every loaded sheet and composite set is entered in
 * one sprite-name registry, so drawing and measuring by name costs one
 * lookup. Of two loaded objects with the same sprite name the one stored
 * last owns the name; releasing either removes it.
 */
class Resources : public lang::Object, public SpriteProvider
{
public:
	/** What a sprite name stands for in the sprite-name registry. */
	struct SpriteEntry
	{
		enum Kind
		{
			KIND_NONE = 0,
			KIND_SPRITE = 1,
			KIND_COMPOSPRITE = 2
		};

		int				kind = KIND_NONE;
		/** Key of the sheet or set that entered the name. */
		lang::String	owner;
		/** The Sprite or the CompoSprite; not owned. */
		void*			object = nullptr;
	};

	explicit Resources(gr::Context* context);
	~Resources() override;

	// Images

	void setPath(const lang::String& path);
	const io::PathName& getPath() const { return m_resourcePath; }

	/** Keeps rect and clips later 2-D drawing of the context to it. */
	void setClipRect(const gr::Rect& rect);
	const gr::Rect& getClipRect() const { return m_clipRect; }

	/**
	 * The sheet under the key of name, read first when none is stored or
	 * reload is true. A failed read leaves everything as it was, also the
	 * old sheet on a reload.
	 */
	SpriteSheet* createSpriteSheet(const lang::String& name, bool reload);
	void releaseSpriteSheet(const lang::String& name);
	/** The sheet stored under exactly this key, or null. */
	SpriteSheet* getSpriteSheet(const lang::String& key) const;

	/** As createSpriteSheet; the set's sprites must be in sheets registered now. */
	CompoSpriteSet* createCompoSpriteSet(const lang::String& name, bool reload);
	void releaseCompoSpriteSet(const lang::String& name);

	/** A sheet sprite of that name, or null (also for a composite's name). */
	Sprite* getSprite(const lang::String& name) override;
	/** A composite sprite of that name, or null. */
	CompoSprite* getCompoSprite(const lang::String& name) const;

	/** Size and pivot of a sprite or composite sprite by name; 0 for an unregistered name. */
	int getSpriteWidth(const lang::String& name) const;
	int getSpriteHeight(const lang::String& name) const;
	int getSpritePivotX(const lang::String& name) const;
	int getSpritePivotY(const lang::String& name) const;

	/** Draws a sprite or composite by name at its own size; nothing for an unregistered name. */
	void drawSprite(const lang::String& name, float x, float y, Anchor anchor) const;
	/** A sheet sprite is stretched to width by height; a composite is drawn at its own size. */
	void drawSprite(const lang::String& name, float x, float y, float width, float height, Anchor anchor) const;

	const SpriteEntry& getSpriteEntry(const lang::String& name) const { return m_spriteRegistry.get(name); }

	// Fonts and texts

	/** The font under the key of name, read first when none is stored or reload is true; not made current. */
	IFont* createBitmapFont(const lang::String& name, bool reload);
	/** There are no system fonts: always null, nothing stored. */
	IFont* createSystemFont(const lang::String& name, bool reload);
	/** Drops a font; when it is the current font, no font is current afterwards. */
	void releaseFont(const lang::String& name);
	/** Makes the font stored under exactly this key current; an unknown key changes nothing. */
	void useFont(const lang::String& key);
	IFont* getCurrentFont() const { return m_currentFont; }

	/** Metrics of the current font; each throws lang::Exception when no font is current. */
	int getFontHeight() const;
	int getFontMaxAscending() const;
	int getFontMaxDescending() const;
	int getFontLeading() const;
	int getFontTracking() const;
	int getStringWidth(const lang::String& text, int first, int count) const;

	/**
	 * The set under the key of name with its language codes read, made first
	 * when none is stored or reload is true. The new set is stored before its
	 * codes are read, so a failed read leaves it stored.
	 */
	TextGroupSet* createTextGroupSet(const lang::String& name, bool reload);
	void releaseTextGroupSet(const lang::String& name);
	/** Makes language the one loaded language of the set under that key; an unknown key does nothing. */
	void loadLocale(const lang::String& set, const lang::String& language);
	/** The language code texts are looked up in; not tested. */
	void useLocale(const lang::String& code);
	lang::String getLocale() const { return m_locale; }

	/** The text of id in the set under that key, in the current language; id itself for an unknown set. */
	lang::String getString(const lang::String& set, const lang::String& id) const;
	/** Draws that text with the current font; throws first when no font is current. */
	void drawString(const lang::String& set, const lang::String& id, float x, float y, Anchor anchor) const;

	// Sound

	audio::AudioOutput* getAudioOutput() const { return m_audioOutput; }
	audio::AudioInput* getAudioInput() const { return m_audioInput; }
	/** Releases the output first; a refused configuration leaves none. */
	audio::AudioOutput* createAudioOutput(const audio::AudioConfiguration& configuration);
	audio::AudioInput* createAudioInput(const audio::AudioConfiguration& configuration);
	bool startAudioOutput();
	void stopAudioOutput();
	bool startAudioInput();
	void stopAudioInput();
	/**
	 * Keeps the volume, whether or not an output exists, and gives it to the
	 * output there is and to every output made later. NaN and volumes below 0
	 * are kept as 0, as an output keeps them.
	 */
	void setMasterVolume(float volume);
	/** The volume last given, 1 before any; never what a missing or silent output reports. */
	float getMasterVolume() const;

	/**
	 * Loads a clip under name: streamed from its file when stream is true or
	 * the file is MP3, otherwise read whole into memory. A clip already under
	 * name is stopped and replaced only once the new one is complete.
	 */
	audio::AudioClip* createAudio(const lang::String& file, const lang::String& name, bool stream);
	/** The play id, or -1 for an unknown name, a stopped output or a full track. */
	int playAudio(const lang::String& name, float volume, bool loop, int track) const;
	bool isAudioPlaying(int id) const;
	bool isAudioPlaying(const lang::String& name) const;
	void stopAudio(const lang::String& name) const;
	void stopAllAudio() const;
	audio::AudioClip* getAudioClip(const lang::String& name) const { return m_audioClips.get(name); }

private:
	typedef lang::Hashtable<lang::String, lang::Ptr<TextGroupSet>, lang::Hash<lang::String> > TextGroupSetTable;
	typedef lang::Hashtable<lang::String, lang::Ptr<SpriteSheet>, lang::Hash<lang::String> > SpriteSheetTable;
	typedef lang::Hashtable<lang::String, lang::Ptr<CompoSpriteSet>, lang::Hash<lang::String> > CompoSpriteSetTable;
	typedef lang::Hashtable<lang::String, lang::Ptr<IFont>, lang::Hash<lang::String> > FontTable;
	typedef lang::Hashtable<lang::String, lang::Ptr<audio::AudioClip>, lang::Hash<lang::String> > AudioClipTable;
	typedef lang::Hashtable<lang::String, SpriteEntry, lang::Hash<lang::String> > SpriteRegistry;

	// Destroyed in reverse order: the names first, composite sets before the
	// sheets their sprites come from, every clip before the audio output.
	gr::Context*						m_context;
	gr::Rect							m_clipRect;
	lang::Ptr<audio::AudioOutput>		m_audioOutput;
	lang::Ptr<audio::AudioInput>		m_audioInput;
	float								m_masterVolume;
	IFont*								m_currentFont;
	lang::String						m_currentFontName;
	io::PathName						m_resourcePath;
	lang::String						m_locale;
	TextGroupSetTable					m_textGroupSets;
	SpriteSheetTable					m_spriteSheets;
	CompoSpriteSetTable					m_compoSpriteSets;
	FontTable							m_fonts;
	AudioClipTable						m_audioClips;
	SpriteRegistry						m_spriteRegistry;

	static lang::String keyOf(const lang::String& name);
	lang::String fileNameOf(const lang::String& name) const;
	void addSpritesToRegistry(const SpriteSheet* sheet, const lang::String& key);
	void addSpritesToRegistry(const CompoSpriteSet* set, const lang::String& key);
	void removeSpritesFromRegistry(const SpriteSheet* sheet);
	void removeSpritesFromRegistry(const CompoSpriteSet* set);
	const IFont* requireFont(const char* message) const;
	audio::AudioOutput* requireOutput(const char* message) const;

	Resources(const Resources&) = delete;
	Resources& operator=(const Resources&) = delete;
};

} // game

#endif
