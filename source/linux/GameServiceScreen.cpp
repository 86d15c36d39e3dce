#include <linux/GameServiceScreen.h>
#include <linux/GameService.h>
#include <lang/Ptr.h>
#include <pf/AlertBox.h>
#include <pf/linux/PostedCalls.h>

GameServiceScreen::GameServiceScreen(Kind kind) : m_kind(kind), m_delegate(nullptr), m_presented(false)
{
}

const char* GameServiceScreen::title() const
{
	return m_kind == ACHIEVEMENTS ? "Achievements" : "Leaderboards";
}

void GameServiceScreen::present()
{
	m_presented = true;
	lang::Ptr<GameServiceScreen> self(this);
	// Presenting returns at once, as a modal screen's presentation does; the alert waits
	// in the next turn, after the caller has held the frames.
	pf::PostedCalls::post([self]() {
		if (!self->m_presented)
			return;
		lang::Ptr<pf::AlertBox> box(new pf::AlertBox);
		box->show(self->title(), GameService::shared()->screenText(self->m_kind), pf::AlertBox::TYPE_OK, nullptr);
		if (self->m_presented && self->m_delegate)
			self->m_delegate->screenDidFinish(self);
	});
}

void GameServiceScreen::dismiss()
{
	m_presented = false;
}
