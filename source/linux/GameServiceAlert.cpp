#include <linux/GameServiceAlert.h>
#include <pf/AlertBox.h>
#include <pf/linux/AlertResponder.h>

static const pf::AlertButton s_buttons[] = {{"OK", pf::AlertBox::RESULT_OK}};

static pf::AlertResponder* s_responder = nullptr;

void GameServiceAlert::show(const lang::String& title)
{
	// The one button is the answer whatever the box reports, so the result is not needed.
	if (s_responder)
	{
		s_responder->choose(title, "", s_buttons, 1);
		return;
	}
	pf::SdlAlertResponder box;
	box.choose(title, "", s_buttons, 1);
}

void GameServiceAlert::setResponder(pf::AlertResponder* responder)
{
	s_responder = responder;
}
