#include <linux/GameService.h>
#include <linux/LocalGameService.h>
#include <pf/linux/PostedCalls.h>
#include <cctype>

const char* const GameService::ERROR_DOMAIN = "GameServiceErrorDomain";

// The installed service; the local one is made on first use, when the documents
// folder is known.
static lang::Ptr<GameService>& installed()
{
	static lang::Ptr<GameService> s_service;
	return s_service;
}

GameService* GameService::shared()
{
	if (!installed())
		installed() = new LocalGameService;
	return installed();
}

void GameService::setShared(GameService* service)
{
	installed() = service;
}

/** The number at *p (a run of digits, saturating), advancing *p past it; 0 where none. */
static long long readNumber(const char** p)
{
	long long value = 0;
	while (isdigit(static_cast<unsigned char>(**p)))
	{
		if (value < 1000000000000LL)
			value = value * 10 + (**p - '0');
		++*p;
	}
	return value;
}

int GameService::compareVersions(const lang::String& a, const lang::String& b)
{
	// Component by component; a missing component counts as 0, and the first
	// non-digit ends a component (so "6.1.0-18-amd64" reads as 6.1.0).
	const char* p = a.c_str();
	const char* q = b.c_str();
	while (*p || *q)
	{
		const long long x = readNumber(&p);
		const long long y = readNumber(&q);
		if (x != y)
			return x < y ? -1 : 1;
		if (*p && *p != '.')
			p = "";
		if (*q && *q != '.')
			q = "";
		if (*p == '.')
			++p;
		if (*q == '.')
			++q;
	}
	return 0;
}

void GameService::addAuthenticationObserver(GameServiceAuthenticationObserver* observer)
{
	if (observer && m_observers.indexOf(observer) < 0)
		m_observers.add(observer);
}

void GameService::removeAuthenticationObserver(GameServiceAuthenticationObserver* observer)
{
	const int i = m_observers.indexOf(observer);
	if (i >= 0)
		m_observers.remove(i);
}

void GameService::notifyAuthenticationChanged()
{
	for (GameServiceAuthenticationObserver* observer : m_observers)
	{
		// An observer removed before its turn comes is not told.
		lang::Ptr<GameService> self(this);
		pf::PostedCalls::post([self, observer]() {
			if (self->m_observers.indexOf(observer) >= 0)
				observer->authenticationChanged();
		});
	}
}

void GameService::deliver(const std::function<void()>& call)
{
	lang::Ptr<GameService> self(this);
	pf::PostedCalls::post([self, call]() { call(); });
}
