#ifndef FRAMEWORK_APP_H
#define FRAMEWORK_APP_H

#include <framework/TouchEvent.h>
#include <gr/Context.h>
#include <io/PathName.h>
#include <lang/Array.h>
#include <lang/String.h>

namespace framework
{

class OSInterface;

/**
 * The application as the platform shell sees it: one frame per update call and the
 * input and life-cycle events, all on the main thread. Exactly one exists at a time;
 * it is found through get(). Not reference-counted: the shell deletes it with deleteApp.
 */
class App
{
public:
	/** The key vocabulary; toString gives the names the scripts use. */
	enum KeyType
	{
		KEY_NONE = 0,
		KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
		KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
		KEY_PAGEDOWN, KEY_PAGEUP, KEY_HOME, KEY_END, KEY_INSERT, KEY_DELETE, KEY_RETURN, KEY_SHIFT,
		KEY_CONTROL, KEY_TAB, KEY_SPACE, KEY_BACKSPACE, KEY_PAUSE, KEY_ESCAPE,
		KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
		KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_LBUTTON, KEY_MBUTTON, KEY_RBUTTON,
		KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
		KEY_MULTIPLY, KEY_ADD, KEY_SUBTRACT, KEY_DIVIDE, KEY_LEFTSOFT, KEY_RIGHTSOFT, KEY_MIDDLE,
		KEY_ASTERISK, KEY_HASH, KEY_CLEAR, KEY_EDIT, KEY_SEND, KEY_VOLUME_UP, KEY_VOLUME_DOWN,
		KEY_GAMING_A, KEY_GAMING_B, KEY_BACK, KEY_MENU, KEY_ALT,
		KEY_COUNT
	};

	/** Start-up settings that the shell fills and the game adjusts through configure. */
	class Configuration
	{
	public:
		lang::String name;
		int width;
		int height;
		/** 32 selects an 8-bit RGBA colour buffer, anything else RGB 565. */
		int bits;
		bool fullscreen;
		bool showCursor;
		/** Attaches a 16-bit depth buffer to the GL view. */
		bool depthbuffer;
		bool stencilbuffer;
		bool captureMouse;
		int iconResourceID;
		const char** usedShaders;
		const char** usedParticles;
		int idleTime;
		bool debugMemoryAllocs;
		/** gr::Context::OrientationType of the rendering context. */
		int orientation;
		lang::String dbusInterface;
		int framerate;
		lang::String publisher;
		lang::String product;
		lang::Array<gr::Context::PlatformType> renderer;
		bool singleton;

		Configuration();
	};

	/** Registers this object as the one application. */
	explicit App(OSInterface* os);

	/** Clears the application slot. */
	virtual ~App();

	/** One frame: dt in seconds. The integer argument is not interpreted. */
	virtual void update(float dt, gr::Context* context, int) = 0;

	virtual void keyDown(KeyType code);
	virtual void keyUp(KeyType code);
	virtual void orientationChanged();
	virtual void resolutionChanged();
	virtual void mouseMove(int x, int y);
	virtual void mouseWheel(int delta);
	virtual void touchBegan(const TouchEvent& event);
	virtual void touchMoved(const TouchEvent& event);

	/** Also used for cancelled touches. */
	virtual void touchEnded(const TouchEvent& event);

	/** Forgets every key and touch, whatever the argument, so nothing stays down across a pause. */
	virtual void activate(bool active);
	virtual bool activateAudio(bool active);

	/**
	 * Called from the handler of a failure that escaped a call into the application (a
	 * frame, an input or life-cycle event, a call the platform services posted), before
	 * the shell reports it and ends the program as a quit does: the one place that sees
	 * every such failure, for an application that must remember it for its shut-down. It
	 * throws the failure as it is to be reported; by default, the failure itself.
	 */
	[[noreturn]] virtual void endFailedCall();

	/**
	 * Called once by the shell just before it deletes the application, after a quit and
	 * after a failure alike, while everything the application may use is still there:
	 * the application keeps here what the next run needs. Returns false when it could
	 * not, having told the player what was lost; the program then ends with a failure.
	 * Nothing of the application runs after it but its destructor. By default, true.
	 */
	virtual bool end();

	/** The application, or null when there is none. */
	static App* get();
	static bool initialized();

	/**
	 * Deletes the application, empties the slot and resets both documents-folder roots,
	 * so that no documents file can be opened afterwards under the old root.
	 */
	static void deleteApp();

	/** Asks the shell to end the program after the current frame. */
	void quit(int code);
	bool quitRequested() const { return m_quit; }
	int exitCode() const { return m_exitCode; }

	void setKeyDown(KeyType code, bool down);
	bool isKeyDown(KeyType code) const;

	/** The fingers now down, in the order in which they began. */
	const lang::Array<TouchEvent>& touches() const { return m_touches; }

	/** The name of a key code, 0 to 88. */
	static const char* toString(KeyType code);

	void setDataPath(const lang::String& path);

	/** The full path of a read-only data file: default data folder, data path, name. */
	lang::String path(const lang::String& name) const;

	OSInterface* os() const { return m_os; }

private:
	OSInterface* m_os;
	io::PathName m_dataPath;
	bool m_keyDown[KEY_COUNT];
	bool m_quit;
	int m_exitCode;
	lang::Array<TouchEvent> m_touches;

	int findTouch(const void* id) const;

	App(const App&) = delete;
	App& operator=(const App&) = delete;
};

/** Defined by the game: adjusts the configuration before the window exists. */
void configure(App::Configuration& config, OSInterface& os);

/** Defined by the game: creates the application once the rendering context exists. */
App* init(OSInterface* os, gr::Context* context);

} // framework

#endif
