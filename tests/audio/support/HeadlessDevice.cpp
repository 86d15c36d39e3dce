#include <cstdlib>

namespace
{

// The tests never need a sound card: unless the environment already chose an
// OpenAL back end, use the null device, which plays at the real rate into nothing.
// OpenAL reads this at its first device open, long after static initialisation.
struct HeadlessDevice
{
	HeadlessDevice() { setenv("ALSOFT_DRIVERS", "null", 0); }
};

const HeadlessDevice s_headlessDevice;

} // namespace
