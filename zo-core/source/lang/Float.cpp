#include <lang/Float.h>
#include <lang/FormatException.h>
#include <lang/String.h>

#include <cfloat>
#include <cmath>

namespace lang
{

// Doubles beyond the float range round to FLT_MAX or to infinity as the
// hardware would; the cast itself is undefined for them.
static float toNearestFloat(double v)
{
	if (std::isfinite(v) && std::fabs(v) > FLT_MAX)
	{
		// FLT_MAX plus half its unit in the last place: from there on the
		// nearest float is infinity.
		const double overflow = 0x1.ffffffp127;
		const float mag = std::fabs(v) >= overflow ? INFINITY : FLT_MAX;
		return v < 0 ? -mag : mag;
	}
	return static_cast<float>(v);
}

float Float::parse(const char* text, const char** end, int* err)
{
	int localErr = 0;
	int* code = err ? err : &localErr;
	const double v = String::scanDouble(text, end, code);
	if (!err && localErr != 0)
		throwError<FormatException>(Format("Double::parse({0}) failed", text));
	return toNearestFloat(v);
}

} // lang
