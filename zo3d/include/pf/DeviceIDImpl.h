#ifndef PF_DEVICEIDIMPL_H
#define PF_DEVICEIDIMPL_H

#include <lang/Object.h>
#include <lang/String.h>

namespace pf
{

/**
 * The device identifier on Linux. The raw machine id must not leave the machine
 * (machine-id(5)), so the identifier is an application-specific id derived from it:
 * HMAC-SHA256 keyed by the machine id over this program's own key, cut to 128 bits,
 * marked as a version-4 UUID and written as 32 lower-case hex digits.
 */
class DeviceIDImpl : public lang::Object
{
public:
	/** Where the machine id is read; the second is the older D-Bus location. */
	static const char* const MACHINE_ID_PATHS[2];

	/** The identifier of this machine, or "" when no valid machine id can be read. */
	static lang::String getDeviceIdentifier();

	/**
	 * The application-specific identifier of a machine id given as its 32 hex digits
	 * (a trailing newline allowed); "" when the text is not a valid machine id.
	 */
	static lang::String appSpecificID(const lang::String& machineIdText);

	/** Digest and encoding of any identifier (empty for an empty identifier). */
	static lang::String hashIdentifier(const lang::String& identifier);
};

} // pf

#endif
