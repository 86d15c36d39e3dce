#ifndef LINUX_JSONDOCUMENT_H
#define LINUX_JSONDOCUMENT_H

#include <lang/String.h>
#include <nlohmann/json.hpp>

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
	 * Reads the named file into *document.
	 * @return false when the file does not exist.
	 * Throws io::IOException when it cannot be read, and
	 * io::DataCorruptedException "Damaged file {0}: {1}" when it is larger than
	 * MAX_BYTES or is no JSON object.
	 */
	static bool read(const lang::String& name, nlohmann::json* document);

	/** Replaces the named file; throws io::IOException when it cannot. */
	static void write(const lang::String& name, const nlohmann::json& document);

	/**
	 * Renames a damaged file to name + ".damaged" (replacing an older one), so
	 * that its bytes stay for the player while the service starts afresh.
	 * @return false when that failed too.
	 */
	static bool keepAside(const lang::String& name);

	/** The file's full path below the documents folder. */
	static lang::String path(const lang::String& name);

	/** The JSON text of a value on one line; bytes that are no UTF-8 become U+FFFD. */
	static std::string line(const nlohmann::json& value);
};

#endif
