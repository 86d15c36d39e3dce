#ifndef NET_HTTPSTATUSEXCEPTION_H
#define NET_HTTPSTATUSEXCEPTION_H

#include <io/IOException.h>

namespace net
{

/** A reply whose status is not 2xx: the server refused the request, and says so by its status. */
class HttpStatusException : public io::IOException
{
public:
	HttpStatusException(const lang::Format& msg, int status) : IOException(msg), m_status(status) {}

	/** The reply's status code. */
	int status() const { return m_status; }

private:
	int m_status;
};

} // net

#endif
