#include <pf/Launcher.h>
#include <pf/LauncherImpl.h>
#include <lang/Debug.h>
#include <lang/Thread.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace pf
{

// How long openURL waits for the opener's answer. Some openers only return when the
// browser closes; past this the URL counts as opened and the opener is reaped later.
static const int OPENER_WAIT_MILLIS = 3000;

static bool hasScheme(const lang::String& url, const char* scheme)
{
	const int n = static_cast<int>(strlen(scheme));
	return url.length() > n && strncasecmp(url.c_str(), scheme, n) == 0;
}

bool LauncherImpl::isAllowedURL(const lang::String& url)
{
	// A leading '-' would reach the opener as an option.
	if (url.length() == 0 || url.charAt(0) == '-')
		return false;
	return hasScheme(url, "http://") || hasScheme(url, "https://") || hasScheme(url, "mailto:");
}

bool LauncherImpl::openURL(const lang::String& url)
{
	if (!isAllowedURL(url))
	{
		lang::Debug::printf("Launcher: refused URL %s\n", url.c_str());
		return false;
	}
	char program[] = "xdg-open";
	char* const argv[] = {program, const_cast<char*>(url.c_str()), nullptr};
	pid_t pid = 0;
	if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
	{
		lang::Debug::printf("Launcher: cannot start xdg-open\n");
		return false;
	}
	for (int waited = 0; waited < OPENER_WAIT_MILLIS; waited += 10)
	{
		int status = 0;
		const pid_t done = waitpid(pid, &status, WNOHANG);
		if (done == pid)
			return WIFEXITED(status) && WEXITSTATUS(status) == 0;
		if (done < 0)
			return false;
		lang::Thread::sleep(10);
	}
	std::thread([pid]() {
		int status = 0;
		waitpid(pid, &status, 0);
	}).detach();
	return true;
}

Launcher::Launcher() : m_impl(new LauncherImpl)
{
}

Launcher::~Launcher()
{
}

bool Launcher::openURL(const lang::String& url)
{
	return m_impl->openURL(url);
}

} // pf
