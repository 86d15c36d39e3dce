// Linked into every test binary: the settings each test runs with, whether it is started by
// ctest or by hand. Variables already set in the environment win. The sanitizer settings,
// which programs share, are in zo-core/source/lang/linux/SanitizerDefaults.cpp.
#include <cstdlib>

namespace
{
    // Headless back ends: GL through Mesa's surfaceless EGL, SDL without a display, OpenAL without a sound card.
    struct HeadlessEnvironment
    {
        HeadlessEnvironment()
        {
            setenv("EGL_PLATFORM", "surfaceless", 0);
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            setenv("ALSOFT_DRIVERS", "null", 0);
        }
    };

    const HeadlessEnvironment s_headlessEnvironment;
}
