#ifndef LINUX_GAMESERVICESCREEN_H
#define LINUX_GAMESERVICESCREEN_H

#include <lang/Object.h>

class GameServiceScreenDelegate;

/**
 * One of the game service's own screens: the player's achievements or the
 * leaderboards, shown with the engine's alert box. The screen is modal: the
 * game's frames are expected to be held while it is up.
 */
class GameServiceScreen : public lang::Object
{
public:
	enum Kind : int
	{
		ACHIEVEMENTS = 0,
		LEADERBOARDS = 1,
	};

	explicit GameServiceScreen(Kind kind);

	Kind kind() const { return m_kind; }

	/** Not owned; told when the player closes the screen. */
	void setDelegate(GameServiceScreenDelegate* delegate) { m_delegate = delegate; }

	/**
	 * Shows the screen on the main thread's next turn, with the service's text
	 * for it; when the player has closed it, the delegate hears screenDidFinish.
	 */
	void present();

	/** Takes the screen down; a screen not yet shown is then never shown. */
	void dismiss();

	bool isPresented() const { return m_presented; }

	/** The title the screen is shown under. */
	const char* title() const;

private:
	Kind m_kind;
	GameServiceScreenDelegate* m_delegate;
	bool m_presented;
};

#endif
