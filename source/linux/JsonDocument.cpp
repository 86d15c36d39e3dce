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
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{

/**
 * Builds a document's value in one its caller owns, as the library's own parser does in
 * one of the library's: where memory runs out in the middle, the caller empties what was
 * built before it goes (see JsonDocument::empty), which the library's parser cannot do
 * with its own. An object or array inside MAX_DEPTH others ends the reading: the
 * services' readers and the recursive writer keep no stack of their own.
 */
class DocumentBuilder : public nlohmann::json_sax<nlohmann::json>
{
public:
	/** *root must hold nothing. */
	explicit DocumentBuilder(nlohmann::json* root) :
		m_root(root),
		m_member(nullptr),
		m_tooDeep(false)
	{
		m_open.reserve(JsonDocument::MAX_DEPTH);
	}

	bool tooDeep() const { return m_tooDeep; }

	bool null() override { return place(nullptr); }
	bool boolean(bool value) override { return place(value); }
	bool number_integer(number_integer_t value) override { return place(value); }
	bool number_unsigned(number_unsigned_t value) override { return place(value); }
	bool number_float(number_float_t value, const string_t&) override { return place(value); }
	bool string(string_t& value) override { return place(std::move(value)); }
	// JSON text holds no binary values.
	bool binary(binary_t&) override { return false; }
	bool start_object(std::size_t) override { return open(nlohmann::json::object()); }
	bool end_object() override { return close(); }
	bool start_array(std::size_t) override { return open(nlohmann::json::array()); }
	bool end_array() override { return close(); }

	bool key(string_t& name) override
	{
		nlohmann::json& member = (*m_open.back())[std::move(name)];
		// A name given twice keeps its last value, as with the library's parser.
		JsonDocument::empty(&member);
		m_member = &member;
		return true;
	}

	bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override { return false; }

private:
	nlohmann::json* m_root;
	// The open objects and arrays, outermost first. None is an element of an array that
	// grows while it is open, so none moves.
	std::vector<nlohmann::json*> m_open;
	// The member of the innermost open object that was named last.
	nlohmann::json* m_member;
	bool m_tooDeep;

	/** Places a value where the text has it; returns where it went. */
	template <class Value>
	nlohmann::json* add(Value&& value)
	{
		if (m_open.empty())
		{
			*m_root = std::forward<Value>(value);
			return m_root;
		}
		if (m_open.back()->is_array())
		{
			nlohmann::json::array_t& elements = m_open.back()->get_ref<nlohmann::json::array_t&>();
			elements.emplace_back(std::forward<Value>(value));
			return &elements.back();
		}
		*m_member = std::forward<Value>(value);
		return m_member;
	}

	template <class Value>
	bool place(Value&& value)
	{
		add(std::forward<Value>(value));
		return true;
	}

	bool open(nlohmann::json&& container)
	{
		if (m_open.size() >= static_cast<size_t>(JsonDocument::MAX_DEPTH))
		{
			m_tooDeep = true;
			return false;
		}
		m_open.push_back(add(std::move(container)));
		return true;
	}

	bool close()
	{
		m_open.pop_back();
		return true;
	}
};

/**
 * Reads the JSON object a documents-folder file holds into *document, which must hold
 * nothing; full is the file's path, for messages.
 */
void readObject(io::InputStream& in, const lang::String& full, nlohmann::json* document)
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
	DocumentBuilder builder(document);
	const bool whole = nlohmann::json::sax_parse(text, &builder);
	if (builder.tooDeep())
		lang::throwError<io::DataCorruptedException>(lang::Format("Damaged file {0}: {1}", full, "nested too deep"));
	if (!whole || !document->is_object())
		lang::throwError<io::DataCorruptedException>(lang::Format("Damaged file {0}: {1}", full, "not a JSON object"));
}

/** See JsonDocument::empty. */
template <class Json>
void emptyLeavesFirst(Json* value) noexcept
{
	for (;;)
	{
		// Down the last members to an object or array whose last element holds nothing:
		// that element goes without memory.
		Json* holder = nullptr;
		for (Json* at = value; (at->is_object() || at->is_array()) && !at->empty(); at = &at->back())
			holder = at;
		if (!holder)
			return;
		if (holder->is_array())
		{
			holder->template get_ref<typename Json::array_t&>().pop_back();
		}
		else
		{
			typename Json::object_t& members = holder->template get_ref<typename Json::object_t&>();
			members.erase(std::prev(members.end()));
		}
	}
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
		nlohmann::json read;
		const Emptied emptied(read);
		readObject(in, full, &read);
		document->swap(read);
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
	empty(document);
	*document = nlohmann::json::object();
	files.read(name, [&](io::InputStream& in) {
		nlohmann::json read;
		const Emptied emptied(read);
		readObject(in, path(name), &read);
		if (isValid && !isValid(read))
			return false;
		document->swap(read);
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

void JsonDocument::empty(nlohmann::json* value) noexcept
{
	emptyLeavesFirst(value);
}

void JsonDocument::empty(nlohmann::ordered_json* value) noexcept
{
	emptyLeavesFirst(value);
}
