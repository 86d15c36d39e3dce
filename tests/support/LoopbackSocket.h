#ifndef ZO_TESTS_SUPPORT_LOOPBACKSOCKET_H
#define ZO_TESTS_SUPPORT_LOOPBACKSOCKET_H

#include <string>

// The socket work of the small HTTP servers that tests and fuzz targets run on
// 127.0.0.1 for the clients they check. Every wait is bounded by the caller.
namespace testsupport
{

/**
 * A TCP socket bound to a free port of 127.0.0.1, listening with the backlog when
 * it is above 0 (0 leaves a port that nobody listens on); its port goes to *port.
 * -1 when the system refuses.
 */
int loopbackSocket(int backlog, int* port);

/** True when fd has bytes or an end to read within millis. */
bool waitReadable(int fd, int millis);

/** Sends all the bytes; false when the peer went away first. */
bool sendAll(int fd, const std::string& bytes);

/**
 * A request up to its blank line: at most 64 KiB, or what came before the peer
 * closed or waitMillis passed without a byte.
 */
std::string readRequest(int fd, int waitMillis);

} // testsupport

#endif
