#include <pf/AlertBox.h>
#include <pf/AlertBoxImpl.h>
#include <pf/AlertBoxListener.h>
#include <pf/linux/AlertResponder.h>
#include <SDL.h>
#include <cstdlib>
#include <cstring>

namespace pf
{

static const AlertButton s_ok[] = {{"Ok", AlertBox::RESULT_OK}};
static const AlertButton s_okCancel[] = {{"Ok", AlertBox::RESULT_OK}, {"Cancel", AlertBox::RESULT_CANCEL}};
static const AlertButton s_abortRetryIgnore[] = {
	{"Abort", AlertBox::RESULT_ABORT}, {"Retry", AlertBox::RESULT_RETRY}, {"Ignore", AlertBox::RESULT_IGNORE}};
static const AlertButton s_yesNo[] = {{"Yes", AlertBox::RESULT_YES}, {"No", AlertBox::RESULT_NO}};
static const AlertButton s_retryCancel[] = {{"Retry", AlertBox::RESULT_RETRY}, {"Cancel", AlertBox::RESULT_CANCEL}};

static AlertResponder* s_responder = nullptr;

AlertResponder::~AlertResponder()
{
}

const AlertButton* AlertBoxImpl::buttons(int type, int* count)
{
	switch (type)
	{
	case AlertBox::TYPE_OK_CANCEL:
		*count = 2;
		return s_okCancel;
	case AlertBox::TYPE_ABORT_RETRY_IGNORE:
		*count = 3;
		return s_abortRetryIgnore;
	case AlertBox::TYPE_YES_NO:
		*count = 2;
		return s_yesNo;
	case AlertBox::TYPE_RETRY_CANCEL:
		*count = 2;
		return s_retryCancel;
	default:
		*count = 1;
		return s_ok;
	}
}

void AlertBoxImpl::setResponder(AlertResponder* responder)
{
	s_responder = responder;
}

int AlertBoxImpl::choose(const lang::String& title, const lang::String& message, const AlertButton* buttons,
	int count)
{
	int index = -1;
	if (s_responder)
	{
		index = s_responder->choose(title, message, buttons, count);
	}
	else
	{
		SdlAlertResponder sdl;
		index = sdl.choose(title, message, buttons, count);
	}
	// No dialog, or an answer that names no button: the first button, never a negative code.
	return index < 0 || index >= count ? 0 : index;
}

int AlertBoxImpl::show(AlertBox* box, const lang::String& title, const lang::String& message, int type,
	AlertBoxListener* listener)
{
	int count = 0;
	const AlertButton* set = buttons(type, &count);
	const int result = set[choose(title, message, set, count)].result;
	if (listener)
		listener->alertBoxClosed(box, result);
	return result;
}

static bool isHeadlessDriver(const char* driver)
{
	return driver && (strncmp(driver, "offscreen", 9) == 0 || strncmp(driver, "dummy", 5) == 0);
}

bool SdlAlertResponder::canShowDialog()
{
	// SDL falls back to an X11 box of its own when the video driver has none,
	// so the offscreen driver would still put a window on a present display.
	if (SDL_WasInit(SDL_INIT_VIDEO) && isHeadlessDriver(SDL_GetCurrentVideoDriver()))
		return false;
	if (isHeadlessDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER)))
		return false;
	const char* x11 = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");
	return (x11 && *x11) || (wayland && *wayland);
}

int SdlAlertResponder::choose(const lang::String& title, const lang::String& message, const AlertButton* buttons,
	int count)
{
	if (!canShowDialog() || count <= 0 || count > 3)
		return -1;
	SDL_MessageBoxButtonData data[3];
	for (int i = 0; i < count; ++i)
	{
		data[i].flags = 0;
		data[i].buttonid = i;
		data[i].text = buttons[i].label;
	}
	data[0].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
	data[count - 1].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

	SDL_MessageBoxData box;
	memset(&box, 0, sizeof(box));
	box.flags = SDL_MESSAGEBOX_INFORMATION;
#ifdef SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT
	box.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
#endif
	// The program's window is the one whose GL context is current; none is fine too.
	box.window = SDL_GL_GetCurrentWindow();
	box.title = title.c_str();
	box.message = message.c_str();
	box.numbuttons = count;
	box.buttons = data;

	int chosen = -1;
	if (SDL_ShowMessageBox(&box, &chosen) < 0)
		return -1;
	// Closing the box counts as its escape-key button.
	return chosen < 0 ? count - 1 : chosen;
}

} // pf
