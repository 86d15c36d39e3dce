#include <linux/GameServiceAlert.h>
#include <pf/AlertBox.h>
#include <pf/AlertBoxImpl.h>

static const pf::AlertButton s_buttons[] = {{"OK", pf::AlertBox::RESULT_OK}};

void GameServiceAlert::show(const lang::String& title)
{
	// The one button is the answer whatever the player does, so the choice is not needed.
	pf::AlertBoxImpl::choose(title, "", s_buttons, 1);
}
