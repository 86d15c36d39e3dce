#include <linux/JsonDocument.h>
#include <PlayerFiles.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/DataCorruptedException.h>
#include <io/DocumentsFolder.h>
#include <io/FileNotFoundException.h>
#include <io/IOException.h>
#include <io/InputStream.h>
#include <lang/Format.h>
#include <string>

namespace
{

/** The JSON object a documents-folder file holds; full is its path, for messages. */
nlohmann::json readObject(io::InputStream& in, const lang::String& full)
{
	if (in.available() > JsonDocument::MAX_BYTES)
		lang::throwError<io::DataCorruptedException>(lang::Format("Damaged file {0}: {1}", full, "too large"));
	std::string text;
	char buffer[4096];
	for (;;)
	{
		const int n = in.read(buffer, sizeof(buffer));
		if (n <= 0)
			break;
		text.append(buffer, static_cast<size_t>(n));
		if (text.size() > static_cast<size_t>(JsonDocument::MAX_BYTES))
			lang::throwError<io::DataCorruptedException>(lang::Format("Damaged file {0}: {1}", full, "too large"));
	}
	// The parser itself keeps its own stack, but the recursive writer and the
	// services' readers do not: deeper containers are dropped as they start and
	// the file counts as damaged.
	bool tooDeep = false;
	const nlohmann::json::parser_callback_t depthLimit =
		[&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
			const bool opens = event == nlohmann::json::parse_event_t::object_start ||
				event == nlohmann::json::parse_event_t::array_start;
			if (opens && depth >= JsonDocument::MAX_DEPTH)
				tooDeep = true;
			return !tooDeep;
		};
	nlohmann::json parsed = nlohmann::json::parse(text, depthLimit, false);
	if (tooDeep)
		lang::throwError<io::DataCorruptedException>(lang::Format("Damaged file {0}: {1}", full, "nested too deep"));
	if (!parsed.is_object())
		lang::throwError<io::DataCorruptedException>(lang::Format("Damaged file {0}: {1}", full, "not a JSON object"));
	return parsed;
}

} // namespace

lang::String JsonDocument::path(const lang::String& name)
{
	lang::String full;
	if (!io::DocumentsFolder::resolve(io::AppDataOutputStream::getRootPath(), name, &full))
		lang::throwError<io::IOException>(lang::Format("Failed to open {0}", full));
	return full;
}

bool JsonDocument::read(const lang::String& name, nlohmann::json* document)
{
	const lang::String full = path(name);
	try
	{
		io::AppDataInputStream in(name);
		*document = readObject(in, full);
		return true;
	}
	catch (const io::FileNotFoundException&)
	{
		// Only a file that is not there starts afresh; one that cannot be opened
		// is still there, and its io::IOException goes on to the caller.
		return false;
	}
}

void JsonDocument::readOrKeepAside(PlayerFiles& files, const lang::String& name, nlohmann::json* document,
	bool (*isValid)(const nlohmann::json&))
{
	*document = nlohmann::json::object();
	files.read(name, [&](io::InputStream& in) {
		nlohmann::json read = readObject(in, path(name));
		if (isValid && !isValid(read))
			return false;
		*document = std::move(read);
		return true;
	});
}

void JsonDocument::write(const lang::String& name, const nlohmann::json& document)
{
	const std::string text = line(document) + "\n";
	io::AppDataOutputStream out(name);
	out.write(text.data(), static_cast<int>(text.size()));
	out.close();
}

std::string JsonDocument::line(const nlohmann::json& value)
{
	return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
