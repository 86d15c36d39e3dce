#ifndef LINUX_JSONDOCUMENT_H
#define LINUX_JSONDOCUMENT_H

#include <lang/String.h>
#include <nlohmann/json.hpp>

class PlayerFiles;

/**
 * A small JSON file of the user's documents folder, as the Linux service
 * layers keep their state: read whole, written whole through the folder's
 * atomic output stream, so a failed or interrupted save leaves the old file.
 */
class JsonDocument
{
public:
	/** Files larger than this are not read: nothing the services write comes near it. */
	static const int MAX_BYTES = 1 << 20;

	/**
	 * Deepest nesting of objects and arrays read; nothing the services write
	 * comes near it, and writing a deeper document back could exhaust the stack.
	 */
	static const int MAX_DEPTH = 32;

	/**
	 * Reads the named file into *document.
	 * @return false when the file does not exist.
	 * Throws io::IOException when it cannot be read, and
	 * io::DataCorruptedException "Damaged file {0}: {1}" when it is larger than
	 * MAX_BYTES, nests deeper than MAX_DEPTH or is no JSON object. Anything but
	 * a regular file (a FIFO) is refused with io::IOException without waiting.
	 */
	static bool read(const lang::String& name, nlohmann::json* document);

	/**
	 * Reads the named file as read does, through files: *document is what the
	 * file holds, or an empty object when there is no file or none usable. A
	 * file that is damaged, or that isValid (may be null) refuses, is kept
	 * aside; one that cannot be read (no permission, a folder in its place)
	 * stays where it is (see PlayerFiles::read). files.mayReplace then tells
	 * whether saving may replace it. Never throws the file's failures.
	 */
	static void readOrKeepAside(PlayerFiles& files, const lang::String& name, nlohmann::json* document,
		bool (*isValid)(const nlohmann::json&) = nullptr);

	/** Replaces the named file; throws io::IOException when it cannot. */
	static void write(const lang::String& name, const nlohmann::json& document);

	/** The file's full path below the documents folder. */
	static lang::String path(const lang::String& name);

	/** The JSON text of a value on one line; bytes that are no UTF-8 become U+FFFD. */
	static std::string line(const nlohmann::json& value);

	/**
	 * Empties the value's objects and arrays leaves first, taking no memory. The JSON
	 * library takes memory to destroy an object or an array that holds anything, in a
	 * destructor that may not throw, so where memory has run out the program would end
	 * at once, with no shut-down; an emptied value it destroys without any. Needs no
	 * stack: the time grows with each element's depth.
	 */
	static void empty(nlohmann::json* value) noexcept;
	static void empty(nlohmann::ordered_json* value) noexcept;

	/**
	 * Empties a value (see empty) as it leaves its scope, whichever way: declared right
	 * after the value, it goes before it.
	 */
	template <class Json>
	class Emptied
	{
	public:
		explicit Emptied(Json& value) : m_value(value) {}
		~Emptied() { empty(&m_value); }

		Emptied(const Emptied&) = delete;
		Emptied& operator=(const Emptied&) = delete;

	private:
		Json& m_value;
	};
};

#endif
