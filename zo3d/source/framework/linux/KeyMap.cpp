/*
 * Translates SDL key codes into the app's key types. Runs of neighbouring codes are mapped by
 * their distance from the first one, the remaining keys by a switch, and a code found in neither
 * gives KEY_NONE.
 */
#include <framework/linux/KeyMap.h>
#include <SDL.h>

namespace framework
{

App::KeyType KeyMap::fromSDL(int keycode)
{
	// The offset is right only while App lists its letters, digits and function keys in unbroken
	// ascending order, as SDL does: SDLK_c is SDLK_a + 2 and becomes KEY_A + 2.
	if (keycode >= SDLK_a && keycode <= SDLK_z)
		return static_cast<App::KeyType>(App::KEY_A + (keycode - SDLK_a));
	if (keycode >= SDLK_0 && keycode <= SDLK_9)
		return static_cast<App::KeyType>(App::KEY_0 + (keycode - SDLK_0));
	// Keypad digits share the types of the top row. SDL places keypad 0 after keypad 9, so it
	// cannot join this run and has its own case below.
	if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9)
		return static_cast<App::KeyType>(App::KEY_1 + (keycode - SDLK_KP_1));
	if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
		return static_cast<App::KeyType>(App::KEY_F1 + (keycode - SDLK_F1));
	switch (keycode)
	{
	case SDLK_KP_0: return App::KEY_0;
	case SDLK_PAGEDOWN: return App::KEY_PAGEDOWN;
	case SDLK_PAGEUP: return App::KEY_PAGEUP;
	case SDLK_HOME: return App::KEY_HOME;
	case SDLK_END: return App::KEY_END;
	case SDLK_INSERT: return App::KEY_INSERT;
	case SDLK_DELETE: return App::KEY_DELETE;
	case SDLK_RETURN:
	case SDLK_KP_ENTER: return App::KEY_RETURN;
	// Left and right modifiers fold into one type, so callers cannot tell the sides apart.
	case SDLK_LSHIFT:
	case SDLK_RSHIFT: return App::KEY_SHIFT;
	case SDLK_LCTRL:
	case SDLK_RCTRL: return App::KEY_CONTROL;
	case SDLK_TAB: return App::KEY_TAB;
	case SDLK_SPACE: return App::KEY_SPACE;
	case SDLK_BACKSPACE: return App::KEY_BACKSPACE;
	case SDLK_PAUSE: return App::KEY_PAUSE;
	case SDLK_ESCAPE: return App::KEY_ESCAPE;
	case SDLK_LEFT: return App::KEY_LEFT;
	case SDLK_RIGHT: return App::KEY_RIGHT;
	case SDLK_UP: return App::KEY_UP;
	case SDLK_DOWN: return App::KEY_DOWN;
	case SDLK_KP_MULTIPLY: return App::KEY_MULTIPLY;
	case SDLK_KP_PLUS: return App::KEY_ADD;
	case SDLK_KP_MINUS: return App::KEY_SUBTRACT;
	case SDLK_KP_DIVIDE: return App::KEY_DIVIDE;
	case SDLK_ASTERISK: return App::KEY_ASTERISK;
	case SDLK_HASH: return App::KEY_HASH;
	case SDLK_CLEAR:
	case SDLK_KP_CLEAR: return App::KEY_CLEAR;
	case SDLK_VOLUMEUP: return App::KEY_VOLUME_UP;
	case SDLK_VOLUMEDOWN: return App::KEY_VOLUME_DOWN;
	case SDLK_AC_BACK: return App::KEY_BACK;
	case SDLK_MENU:
	case SDLK_APPLICATION: return App::KEY_MENU;
	case SDLK_LALT:
	case SDLK_RALT: return App::KEY_ALT;
	default: return App::KEY_NONE;
	}
}

} // framework
