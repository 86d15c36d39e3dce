#include "HalfFloat.h"
#include <cstring>

namespace gr
{

float halfToFloat(uint16_t h)
{
	const uint32_t sign = uint32_t(h & 0x8000u) << 16;
	const uint32_t exponent = (h >> 10) & 0x1Fu;
	uint32_t mantissa = h & 0x3FFu;
	uint32_t bits;
	if (exponent == 0x1F)
	{
		bits = sign | 0x7F800000u | (mantissa << 13);
	}
	else if (exponent != 0)
	{
		bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
	}
	else if (mantissa == 0)
	{
		bits = sign;
	}
	else
	{
		// Denormal half: normalise into a float, whose range covers it easily.
		int e = -1;
		do
		{
			++e;
			mantissa <<= 1;
		} while ((mantissa & 0x400u) == 0);
		bits = sign | uint32_t(112 - e) << 23 | ((mantissa & 0x3FFu) << 13);
	}
	float f;
	memcpy(&f, &bits, sizeof(f));
	return f;
}

uint16_t floatToHalf(float f)
{
	uint32_t bits;
	memcpy(&bits, &f, sizeof(bits));
	const uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
	const uint32_t exponentField = (bits >> 23) & 0xFFu;
	const uint32_t mantissa = bits & 0x7FFFFFu;

	if (exponentField == 0xFF)
		return uint16_t(sign | 0x7C00u | (mantissa != 0 ? 0x200u : 0u));

	const int exponent = int(exponentField) - 127;
	if (exponent > 15)
		return uint16_t(sign | 0x7C00u);

	if (exponent >= -14)
	{
		// A carry out of the mantissa correctly steps the exponent, up to infinity.
		uint32_t h = (uint32_t(exponent + 15) << 10) | (mantissa >> 13);
		h += (mantissa >> 12) & 1u;
		return uint16_t(sign | h);
	}

	if (exponent < -24)
		return 0;

	// Denormal half: count units of 2^-24.
	const uint32_t full = mantissa | 0x800000u;
	const int shift = -exponent - 1;
	uint32_t h = full >> shift;
	h += (full >> (shift - 1)) & 1u;
	return uint16_t(sign | h);
}

} // gr
