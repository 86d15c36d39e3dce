#ifndef NET_HTTPFILEINPUTSTREAM_H
#define NET_HTTPFILEINPUTSTREAM_H

#include <io/InputStream.h>
#include <lang/Ptr.h>
#include <net/InetStream.h>
#include <atomic>

namespace net
{

/**
 * Downloads one resource with a single HTTP/1.1 GET. The constructor sends the
 * request and reads the reply's header; the stream then hands out the body.
 *
 * The reply comes from the network and is treated as hostile: the header is
 * capped, the body is capped by the caller's limit (a body beyond it raises
 * io::DataCorruptedException), one deadline bounds the whole download, and any
 * status other than 2xx raises net::HttpStatusException (an io::IOException)
 * rather than delivering an error page as the resource.
 */
class HttpFileInputStream : public io::InputStream
{
public:
	enum
	{
		/** Largest response header taken, terminator included. */
		MAX_HEADER_SIZE = 16 * 1024,
		/** Default largest body; levels are a few kilobytes. */
		DEFAULT_MAX_BODY_SIZE = 4 * 1024 * 1024,
		/** Default bound on the whole download, connection included. */
		DEFAULT_DEADLINE_MILLIS = 60 * 1000,
	};

	/**
	 * Connects to the URL's host (port 80 unless the URL names one), sends the
	 * request and reads the reply's header. A URL that begins with a scheme
	 * ("scheme://" before any '/', '?' or '#') must name http, in any letter
	 * case; any other (https included) raises io::IOException before a
	 * connection is tried. A URL without one ("host[:port]/path") is fetched
	 * as the same URL after "http://". A fragment (from the first '#' on, a
	 * '?' after it included) is the client's own and never sent. An empty
	 * userAgent sends no User-Agent line. When cancel is given, raising it from
	 * another thread ends any wait of the download with io::IOException
	 * "Download cancelled"; it must outlive the stream. The host's name is looked up through resolve when
	 * given, else through the system's resolver (see
	 * InetSocket::setResolveFunction). The waits, each send or receive's ten
	 * seconds and the deadline, are measured and made on clock (see
	 * SocketClock), which must outlive the stream.
	 */
	HttpFileInputStream(const lang::String& url, const lang::String& userAgent,
		int maxBodySize = DEFAULT_MAX_BODY_SIZE, int deadlineMillis = DEFAULT_DEADLINE_MILLIS,
		const std::atomic<bool>* cancel = nullptr, const InetSocket::ResolveFunc& resolve = InetSocket::ResolveFunc(),
		SocketClock& clock = SocketClock::system());

	~HttpFileInputStream() override;

	/**
	 * The address as this stream takes it: url itself when it begins with a
	 * scheme, else "http://" followed by url.
	 */
	static lang::String addressWithScheme(const lang::String& url);

	/**
	 * True when url names a scheme this stream fetches: http, in any letter
	 * case, or none. The constructor refuses any other before it connects.
	 */
	static bool fetches(const lang::String& url);

	/**
	 * Blocks until count body bytes arrived or the body ended.
	 * @return The count read, 0 at the end of the body.
	 */
	int read(void* data, int count) override;

	/** Not seekable: always false. */
	bool seek(int offset, SeekMode mode) override;

	/** The body length that the reply announced, -1 when it announced none. Stays the same while reading. */
	int available() const override;

	/** Empty. */
	lang::String toString() const override;

	/** The reply's status code. */
	int status() const { return m_status; }

private:
	lang::Ptr<InetStream> m_stream;
	int m_contentLength;
	int m_status;
	int m_maxBodySize;
	/** Body bytes handed out so far. */
	int m_delivered;
	bool m_chunked;
	/** Bytes left in the current chunk. */
	int m_chunkLeft;
	bool m_bodyDone;
	lang::String m_url;

	static lang::String parseHost(const lang::String& url);
	static uint16_t parsePort(const lang::String& url);
	static lang::String parsePath(const lang::String& url);
	void readHeader();
	void parseHeader(const char* header, int length);
	void readLine(char* buffer, int size, const char* what);
	void beginChunk();
	int readIdentity(char* data, int count);
	int readChunked(char* data, int count);
};

} // net

#endif
