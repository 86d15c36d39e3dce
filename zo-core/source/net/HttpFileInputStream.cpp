#include <net/HttpFileInputStream.h>
#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <net/HttpStatusException.h>
#include <lang/Character.h>
#include <lang/Array.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace net
{

namespace
{

[[noreturn]] void fail(const char* pattern, const lang::Formattable& a)
{
	lang::throwError(io::IOException(lang::Format(pattern, a)));
}

[[noreturn]] void fail(const char* pattern, const lang::Formattable& a, const lang::Formattable& b)
{
	lang::throwError(io::IOException(lang::Format(pattern, a, b)));
}

// A body larger than the caller takes is the reply's fault, not the reading's, as
// for a file larger than any of its kind.
[[noreturn]] void failTooLarge(const char* pattern, const lang::Formattable& a, const lang::Formattable& b)
{
	lang::throwError(io::DataCorruptedException(lang::Format(pattern, a, b)));
}

// Where the host begins: just after "scheme://" when the address starts with a
// scheme, else at its start. A "://" after a '/', '?' or '#' belongs to the path
// or the query ("host:8080/go?to=http://x" has no scheme), and the colon of
// "host:port" names no scheme either.
int schemeEnd(const lang::String& url)
{
	const int separator = url.indexOf("://");
	if (separator < 0)
		return 0;
	for (int i = 0; i < separator; ++i)
	{
		const char c = url.charAt(i);
		if (c == '/' || c == '?' || c == '#')
			return 0;
	}
	return separator + 3;
}

// Only visible ASCII may reach the request line or a header: a space, a
// control character or a byte above 0x7E could split the request.
bool isRequestSafe(const lang::String& text)
{
	for (int i = 0; i < text.length(); ++i)
	{
		const unsigned char c = static_cast<unsigned char>(text.charAt(i));
		if (c <= 0x20 || c >= 0x7F)
			return false;
	}
	return true;
}

// A host is a name or an IPv4 address: letters, digits, '-', '.' and '_'. Text
// with anything else names no host and goes to no name server; an address without
// a scheme and without a '/' is all host ("date=...&version=..." when the level
// server's address is missing).
bool isHostName(const lang::String& host)
{
	for (int i = 0; i < host.length(); ++i)
	{
		const char c = host.charAt(i);
		const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
			c == '.' || c == '_';
		if (!allowed)
			return false;
	}
	return true;
}

bool equalsIgnoreCase(const char* a, int length, const char* b)
{
	if (static_cast<int>(std::strlen(b)) != length)
		return false;
	for (int i = 0; i < length; ++i)
	{
		char x = a[i];
		char y = b[i];
		if (x >= 'A' && x <= 'Z')
			x = static_cast<char>(x - 'A' + 'a');
		if (y >= 'A' && y <= 'Z')
			y = static_cast<char>(y - 'A' + 'a');
		if (x != y)
			return false;
	}
	return true;
}

bool isSpace(char c)
{
	return c == ' ' || c == '\t';
}

// Strict unsigned decimal: digits only, no sign, checked against limit.
// Returns -1 for anything else or a value above limit.
int64_t parseDecimal(const char* text, int length, int64_t limit)
{
	if (length < 1)
		return -1;
	int64_t value = 0;
	for (int i = 0; i < length; ++i)
	{
		if (text[i] < '0' || text[i] > '9')
			return -1;
		value = value * 10 + (text[i] - '0');
		if (value > limit)
			return -1;
	}
	return value;
}

// The address up to its first '#', where its fragment begins: what a request may name.
lang::String withoutFragment(const lang::String& url)
{
	const int hash = url.indexOf('#');
	return hash < 0 ? url : url.substring(0, hash);
}

} // namespace

HttpFileInputStream::HttpFileInputStream(const lang::String& url, const lang::String& userAgent,
	int maxBodySize, int deadlineMillis, const std::atomic<bool>* cancel, const InetSocket::ResolveFunc& resolve,
	SocketClock& clock) :
	m_contentLength(0),
	m_status(0),
	m_maxBodySize(maxBodySize < 0 ? 0 : maxBodySize),
	m_delivered(0),
	m_chunked(false),
	m_chunkLeft(0),
	m_bodyDone(false),
	m_url(url)
{
	const int64_t deadline = clock.now() + (deadlineMillis > 0 ? deadlineMillis : 1);

	// This client speaks plain HTTP only: an https address must fail rather than
	// go out unencrypted, and an address of another scheme is no download. An
	// address without a scheme is taken as http's.
	if (!fetches(url))
		fail("Only http addresses can be fetched: {0}", url);

	const lang::String host = parseHost(url);
	if (host.empty())
		fail("Missing host in url {0}", url);
	const uint16_t port = parsePort(url);
	if (!isHostName(host))
		fail("Invalid character in url {0}", url);
	for (int i = 0; i < userAgent.length(); ++i)
	{
		// A user agent may hold spaces, nothing that ends the line.
		const unsigned char c = static_cast<unsigned char>(userAgent.charAt(i));
		if (c < 0x20 || c >= 0x7F)
			fail("Invalid character in user agent {0}", userAgent);
	}

	m_stream = new InetStream(host, port, deadline, cancel, resolve, clock);
	m_contentLength = 0;

	const lang::String path = parsePath(url);
	if (!isRequestSafe(path))
		fail("Invalid character in url {0}", url);

	lang::String request("GET ");
	request += path;
	request += " HTTP/1.1\r\n";
	request += "Host: ";
	request += host;
	if (port != 80)
	{
		char portText[8];
		std::snprintf(portText, sizeof(portText), ":%d", static_cast<int>(port));
		request += portText;
	}
	request += "\r\n";
	request += "Accept: */*\r\n";
	if (!userAgent.empty())
	{
		request += "User-Agent: ";
		request += userAgent;
		request += "\r\n";
	}
	request += "Connection: close\r\n\r\n";
	m_stream->send(request.c_str(), request.length());

	readHeader();
}

HttpFileInputStream::~HttpFileInputStream()
{
}

lang::String HttpFileInputStream::addressWithScheme(const lang::String& url)
{
	if (schemeEnd(url) > 0)
		return url;
	return lang::String("http://") + url;
}

bool HttpFileInputStream::fetches(const lang::String& url)
{
	const int start = schemeEnd(url);
	return start == 0 || equalsIgnoreCase(url.c_str(), start, "http://");
}

lang::String HttpFileInputStream::parseHost(const lang::String& url)
{
	const int start = schemeEnd(url);
	const unsigned colon = static_cast<unsigned>(url.indexOf(':', start));
	const unsigned slash = static_cast<unsigned>(url.indexOf('/', start));
	// As unsigned numbers an absent index (-1) loses against any found one.
	unsigned end = colon < slash ? colon : slash;
	if (end == ~0u)
		end = static_cast<unsigned>(url.length());
	return url.substring(start, static_cast<int>(end));
}

uint16_t HttpFileInputStream::parsePort(const lang::String& url)
{
	const int start = schemeEnd(url);
	const int colon = url.indexOf(':', start);
	const int slash = url.indexOf('/', start);
	if (colon < 0 || (slash >= 0 && slash < colon))
		return 80;
	const int end = slash < 0 ? url.length() : slash;
	const int64_t port = parseDecimal(url.c_str() + colon + 1, end - colon - 1, 65535);
	if (port < 1)
		fail("Invalid port in url {0}", url);
	return static_cast<uint16_t>(port);
}

lang::String HttpFileInputStream::parsePath(const lang::String& url)
{
	const lang::String address = withoutFragment(url);
	const int slash = address.indexOf('/', schemeEnd(address));
	if (slash < 0)
		lang::throwError(lang::Exception(lang::Format("Missing filename in url {0}", url)));
	return address.substring(slash);
}

void HttpFileInputStream::readHeader()
{
	// One byte per receive, so that no byte of the body is taken early.
	static const char terminator[4] = {'\r', '\n', '\r', '\n'};
	lang::Array<char> header;
	for (;;)
	{
		char c;
		if (m_stream->recv(&c, 1) == 0)
		{
			// The server closed early: what arrived is the header, and the body is empty.
			m_bodyDone = true;
			break;
		}
		if (header.size() >= MAX_HEADER_SIZE)
			fail("HTTP header from {0} is longer than {1,#} bytes", m_url, static_cast<int>(MAX_HEADER_SIZE));
		header.add(c);
		const int n = header.size();
		if (n >= 4 && std::memcmp(header.data() + n - 4, terminator, 4) == 0)
			break;
	}
	parseHeader(header.data(), header.size());
}

void HttpFileInputStream::parseHeader(const char* header, int length)
{
	m_contentLength = -1;
	bool first = true;
	bool hasLength = false;
	int pos = 0;
	while (pos < length)
	{
		int end = pos;
		while (end < length && header[end] != '\n')
			++end;
		int lineEnd = end;
		if (lineEnd > pos && header[lineEnd - 1] == '\r')
			--lineEnd;
		const char* line = header + pos;
		const int lineLength = lineEnd - pos;
		pos = end + 1;

		if (first)
		{
			// "HTTP/1.x 200 Reason": the three digits after the first space.
			first = false;
			const char* space = static_cast<const char*>(std::memchr(line, ' ', static_cast<size_t>(lineLength)));
			const int codeStart = space ? static_cast<int>(space - line) + 1 : lineLength;
			const bool shapeOk = lineLength >= 5 && std::memcmp(line, "HTTP/", 5) == 0 &&
				codeStart + 3 <= lineLength && (codeStart + 3 == lineLength || line[codeStart + 3] == ' ');
			m_status = shapeOk ? static_cast<int>(parseDecimal(line + codeStart, 3, 999)) : -1;
			if (m_status < 100)
				fail("Malformed HTTP status line from {0}", m_url);
			if (m_status < 200 || m_status > 299)
				lang::throwError(HttpStatusException(
					lang::Format("HTTP request for {0} failed with status {1}", m_url, m_status), m_status));
			continue;
		}
		if (lineLength == 0)
			break;

		const char* colon = static_cast<const char*>(std::memchr(line, ':', static_cast<size_t>(lineLength)));
		if (!colon || isSpace(line[0]))
			continue;
		const int nameLength = static_cast<int>(colon - line);
		int valueStart = nameLength + 1;
		int valueEnd = lineLength;
		while (valueStart < valueEnd && isSpace(line[valueStart]))
			++valueStart;
		while (valueEnd > valueStart && isSpace(line[valueEnd - 1]))
			--valueEnd;
		const char* value = line + valueStart;
		const int valueLength = valueEnd - valueStart;

		if (equalsIgnoreCase(line, nameLength, "content-length"))
		{
			const int64_t n = parseDecimal(value, valueLength, INT32_MAX);
			if (n < 0)
				fail("Invalid Content-Length in reply from {0}", m_url);
			if (hasLength && n != m_contentLength)
				fail("Conflicting Content-Length in reply from {0}", m_url);
			if (n > m_maxBodySize)
				failTooLarge("HTTP body of {0,#} bytes from {1} exceeds the limit", static_cast<double>(n), m_url);
			hasLength = true;
			m_contentLength = static_cast<int>(n);
		}
		else if (equalsIgnoreCase(line, nameLength, "transfer-encoding"))
		{
			if (!equalsIgnoreCase(value, valueLength, "chunked"))
				fail("Unsupported Transfer-Encoding in reply from {0}", m_url);
			m_chunked = true;
		}
	}
	if (first)
		fail("Malformed HTTP status line from {0}", m_url);
	if (m_chunked)
	{
		// A length beside chunked framing is how replies get smuggled: refuse it.
		if (hasLength)
			fail("HTTP reply from {0} has both Content-Length and Transfer-Encoding", m_url);
		m_contentLength = -1;
	}
}

int HttpFileInputStream::read(void* data, int count)
{
	if (count < 0)
		fail("Negative byte count {0}", count);
	if (count == 0 || m_bodyDone)
		return 0;
	char* out = static_cast<char*>(data);
	return m_chunked ? readChunked(out, count) : readIdentity(out, count);
}

int HttpFileInputStream::readIdentity(char* data, int count)
{
	int want = count;
	if (m_contentLength >= 0)
	{
		const int left = m_contentLength - m_delivered;
		if (want > left)
			want = left;
	}
	else if (m_delivered >= m_maxBodySize)
	{
		// At the limit: only the server's close may follow.
		char probe;
		if (m_stream->recv(&probe, 1) != 0)
			failTooLarge("HTTP body from {0} exceeds {1,#} bytes", m_url, m_maxBodySize);
		m_bodyDone = true;
		return 0;
	}
	else if (want > m_maxBodySize - m_delivered)
	{
		want = m_maxBodySize - m_delivered;
	}

	const int got = want > 0 ? m_stream->recv(data, want) : 0;
	m_delivered += got;
	if (got < want || (m_contentLength >= 0 && m_delivered == m_contentLength))
		m_bodyDone = true;
	return got;
}

void HttpFileInputStream::readLine(char* buffer, int size, const char* what)
{
	int n = 0;
	for (;;)
	{
		char c;
		if (m_stream->recv(&c, 1) == 0)
			fail("HTTP chunked body from {0} ended early", m_url);
		if (c == '\n')
			break;
		if (n >= size - 1)
			fail(what, m_url);
		buffer[n++] = c;
	}
	if (n > 0 && buffer[n - 1] == '\r')
		--n;
	buffer[n] = 0;
}

void HttpFileInputStream::beginChunk()
{
	char line[256];
	readLine(line, sizeof(line), "Malformed chunk in reply from {0}");
	int64_t size = 0;
	int i = 0;
	for (; line[i]; ++i)
	{
		const int digit = lang::Character::hexDigitValue(line[i]);
		if (digit < 0)
			break;
		size = size * 16 + digit;
		if (size > m_maxBodySize)
			failTooLarge("HTTP body from {0} exceeds {1,#} bytes", m_url, m_maxBodySize);
	}
	while (isSpace(line[i]))
		++i;
	// Chunk extensions after ';' carry nothing this client uses.
	if (i == 0 || (line[i] != 0 && line[i] != ';'))
		fail("Malformed chunk in reply from {0}", m_url);
	if (size > m_maxBodySize - m_delivered)
		failTooLarge("HTTP body from {0} exceeds {1,#} bytes", m_url, m_maxBodySize);
	m_chunkLeft = static_cast<int>(size);

	if (m_chunkLeft == 0)
	{
		// The last chunk: skip the trailer lines up to the blank one.
		int trailerBytes = 0;
		for (;;)
		{
			readLine(line, sizeof(line), "Malformed chunk in reply from {0}");
			if (line[0] == 0)
				break;
			trailerBytes += static_cast<int>(std::strlen(line));
			if (trailerBytes > MAX_HEADER_SIZE)
				fail("HTTP header from {0} is longer than {1,#} bytes", m_url, static_cast<int>(MAX_HEADER_SIZE));
		}
		m_bodyDone = true;
	}
}

int HttpFileInputStream::readChunked(char* data, int count)
{
	int total = 0;
	while (total < count && !m_bodyDone)
	{
		if (m_chunkLeft == 0)
		{
			beginChunk();
			continue;
		}
		const int want = count - total < m_chunkLeft ? count - total : m_chunkLeft;
		const int got = m_stream->recv(data + total, want);
		if (got < want)
			fail("HTTP chunked body from {0} ended early", m_url);
		total += got;
		m_delivered += got;
		m_chunkLeft -= got;
		if (m_chunkLeft == 0)
		{
			char crlf[2];
			if (m_stream->recv(crlf, 2) != 2 || crlf[0] != '\r' || crlf[1] != '\n')
				fail("Malformed chunk in reply from {0}", m_url);
		}
	}
	return total;
}

bool HttpFileInputStream::seek(int, SeekMode)
{
	return false;
}

int HttpFileInputStream::available() const
{
	return m_contentLength;
}

lang::String HttpFileInputStream::toString() const
{
	return lang::String();
}

} // net
