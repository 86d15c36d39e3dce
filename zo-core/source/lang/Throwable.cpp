#include <lang/Throwable.h>
#include <lang/Debug.h>

#include <cstdio>

namespace lang
{

Throwable::Throwable() {}

Throwable::Throwable(const Format& msg) : m_msg(msg)
{
	// Formatting here, even though the debug output usually discards the
	// text, makes a malformed pattern fail at the throw site.
	char buf[256];
	m_msg.format(buf, sizeof(buf));
	Debug::printf("Created Throwable( \"%s\" )\n", buf);
}

void Throwable::showExceptionDialog() const
{
	std::printf("EXCEPTION: %s\n", m_msg.format().c_str());
}

} // lang
