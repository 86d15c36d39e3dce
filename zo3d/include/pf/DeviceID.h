#ifndef PF_DEVICEID_H
#define PF_DEVICEID_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace pf
{

class DeviceIDImpl;

/** A device identifier for the scripts, derived from the machine's identity. */
class DeviceID : public lang::Object
{
public:
	DeviceID();
	~DeviceID() override;

	/** The SHA-1 digest of the device identifier in the program's own 64 symbols; "" without one. */
	lang::String getDeviceIDHash();

private:
	lang::Ptr<DeviceIDImpl> m_impl;
};

/** The program's own table of 64 symbols (letters and digits, two of them twice). */
extern const char* base64Codes;

} // pf

#endif
