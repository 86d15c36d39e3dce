#include <net/SocketClock.h>
#include <net/InetSocket.h>
#include <poll.h>

namespace net
{

namespace
{

class SystemClock : public SocketClock
{
public:
	int64_t now() override { return InetSocket::monotonicMillis(); }

	int wait(int fd, short events, int timeoutMillis) override
	{
		pollfd p = {fd, events, 0};
		return ::poll(&p, 1, timeoutMillis);
	}
};

} // namespace

SocketClock::~SocketClock()
{
}

SocketClock& SocketClock::system()
{
	// Without state: the threads of every download may share it.
	static SystemClock s_clock;
	return s_clock;
}

} // net
