#ifndef TESTSUPPORT_FLOATBITS_H
#define TESTSUPPORT_FLOATBITS_H

#include <cstdint>
#include <cstring>

namespace testsupport
{

/** The bits of a float, for comparing two worlds bit for bit. */
inline uint32_t bitsOf(float value)
{
	uint32_t bits = 0;
	std::memcpy(&bits, &value, sizeof bits);
	return bits;
}

/** The float whose bits these are. */
inline float floatOf(uint32_t bits)
{
	float value = 0.f;
	std::memcpy(&value, &bits, sizeof value);
	return value;
}

} // namespace testsupport

#endif
