#ifndef GR_HALFFLOAT_H
#define GR_HALFFLOAT_H

#include <cstdint>

namespace gr
{

/** IEEE 754 binary16 to float, exactly: denormals, infinities and NaN included. */
float halfToFloat(uint16_t h);

/**
 * Float to IEEE 754 binary16: the mantissa rounded to nearest with ties away from
 * zero, overflow to infinity of the same sign, NaN kept NaN, and any magnitude
 * below the smallest half denormal (2^-24) flushed to +0.
 */
uint16_t floatToHalf(float f);

} // gr

#endif
