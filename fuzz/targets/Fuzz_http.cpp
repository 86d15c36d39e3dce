// The input as the whole reply of an HTTP server on loopback, downloaded
// through HttpFileInputStream to the end of its body.
#include <ReplyServer.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>
#include <net/HttpFileInputStream.h>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzz::ReplyServer& server = fuzz::ReplyServer::instance();
	server.setReply(std::string(reinterpret_cast<const char*>(data), size));
	try
	{
		lang::Ptr<net::HttpFileInputStream> in =
			new net::HttpFileInputStream(server.url("/levels/1.lua").c_str(), "fuzz", 64 * 1024, 5000);
		in->available();
		char body[700];
		for (int i = 0; i < 1000 && in->read(body, sizeof(body)) > 0; ++i)
		{
		}
	}
	catch (const lang::Exception&)
	{
	}
	return 0;
}
