/*
 * Keeps the state shared by the whole application: the single App instance, the keys held down,
 * the active touches, the quit request and the data path. The constructor registers the object in
 * a global slot, where get() finds it until the destructor clears it. Most event handlers here are
 * empty defaults, while the touch handlers and activate() maintain the input state.
 */
#include <framework/App.h>
#include <framework/OSInterface.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <lang/Globals.h>

namespace framework
{

// One name per KeyType code, in code order; the scripts' key tables use these names.
const char* const s_keysz[App::KEY_COUNT] = {
	"NONE",
	"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
	"N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
	"PAGEDOWN", "PAGEUP", "HOME", "END", "INSERT", "DELETE", "RETURN", "SHIFT",
	"CONTROL", "TAB", "SPACE", "BACKSPACE", "PAUSE", "ESCAPE",
	"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
	"LEFT", "RIGHT", "UP", "DOWN", "LBUTTON", "MBUTTON", "RBUTTON",
	"0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
	"MULTIPLY", "ADD", "SUBTRACT", "DIVIDE", "LEFTSOFT", "RIGHTSOFT", "MIDDLE",
	"ASTERISK", "HASH", "CLEAR", "EDIT", "SEND", "VOLUME_UP", "VOLUME_DOWN",
	"KEY_GAMING_A", "KEY_GAMING_B", "KEY_BACK", "KEY_MENU", "KEY_ALT",
};

App::Configuration::Configuration() :
	width(0),
	height(0),
	bits(16),
	fullscreen(true),
	showCursor(true),
	depthbuffer(false),
	stencilbuffer(false),
	captureMouse(false),
	iconResourceID(0),
	usedShaders(nullptr),
	usedParticles(nullptr),
	idleTime(1),
	debugMemoryAllocs(false),
	orientation(0),
	framerate(60),
	singleton(false)
{
}

App::App(OSInterface* os) :
	m_os(os),
	m_quit(false),
	m_exitCode(0)
{
	lang::GlobalStorage::sm_instance.m_slots[lang::GlobalStorage::SLOT_APP] = this;
	for (bool& down : m_keyDown)
		down = false;
	setDataPath("");
}

App::~App()
{
	lang::GlobalStorage::sm_instance.m_slots[lang::GlobalStorage::SLOT_APP] = nullptr;
}

void App::keyDown(KeyType)
{
}

void App::keyUp(KeyType)
{
}

void App::orientationChanged()
{
}

void App::resolutionChanged()
{
}

void App::mouseMove(int, int)
{
}

void App::mouseWheel(int)
{
}

// Returns the index of the first touch with this id, or -1, which callers must check before
// indexing.
int App::findTouch(const void* id) const
{
	for (int i = 0; i < m_touches.size(); ++i)
	{
		if (m_touches[i].id == id)
			return i;
	}
	return -1;
}

void App::touchBegan(const TouchEvent& event)
{
	m_touches.add(event);
}

void App::touchMoved(const TouchEvent& event)
{
	const int i = findTouch(event.id);
	if (i >= 0)
		m_touches[i] = event;
}

void App::touchEnded(const TouchEvent& event)
{
	const int i = findTouch(event.id);
	if (i >= 0)
		m_touches.remove(i);
}

// Clears the input state on both activation and deactivation, since a release that happens while
// the application is inactive may never be reported and would leave a key or touch stuck.
void App::activate(bool)
{
	for (bool& down : m_keyDown)
		down = false;
	m_touches.clear();
}

bool App::activateAudio(bool)
{
	return true;
}

// Rethrows the exception being handled, so it must be called from within a catch block; with no
// exception in flight, throw ends the program.
void App::endFailedCall()
{
	throw;
}

bool App::end()
{
	return true;
}

App* App::get()
{
	return static_cast<App*>(lang::GlobalStorage::sm_instance.m_slots[lang::GlobalStorage::SLOT_APP]);
}

bool App::initialized()
{
	return get() != nullptr;
}

// Does no harm when no App exists, as deleting null does nothing. The stream root paths are set
// outside the App object, so they are reset separately.
void App::deleteApp()
{
	delete get();
	lang::GlobalStorage::sm_instance.m_slots[lang::GlobalStorage::SLOT_APP] = nullptr;
	io::AppDataInputStream::setRootPath("");
	io::AppDataOutputStream::setRootPath("");
}

// Only records the request, so the current update runs to its end; a later call replaces the exit
// code.
void App::quit(int code)
{
	m_quit = true;
	m_exitCode = code;
}

void App::setKeyDown(KeyType code, bool down)
{
	m_keyDown[code] = down;
}

bool App::isKeyDown(KeyType code) const
{
	return m_keyDown[code];
}

// The code indexes the table directly, so it must be from 0 to KEY_COUNT - 1. The returned text is
// static and must not be freed.
const char* App::toString(KeyType code)
{
	return s_keysz[code];
}

void App::setDataPath(const lang::String& path)
{
	m_dataPath = io::PathName(path);
}

// Joins the system's default data path, the path from setDataPath and the name, in that order.
// Nothing is cached, so a new data path applies from the next call.
lang::String App::path(const lang::String& name) const
{
	const io::PathName base(m_os->getDefaultDataPath(), m_dataPath.toString());
	const io::PathName file(name);
	return io::PathName(base.toString(), file.toString()).toString();
}

} // framework
