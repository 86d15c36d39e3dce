#ifndef FRAMEWORK_LINUX_KEYMAP_H
#define FRAMEWORK_LINUX_KEYMAP_H

#include <framework/App.h>

namespace framework
{

/** The application's key codes for the keyboard's keys. */
class KeyMap
{
public:
	/** The key code of an SDL key code (SDL_Keycode), KEY_NONE for keys the application has no name for. */
	static App::KeyType fromSDL(int keycode);
};

} // framework

#endif
