// Linked into every test binary: the settings each test runs with, whether it is started by
// ctest or by hand. Variables already set in the environment win.
#include <cstdlib>

extern "C" {

// Any sanitizer report ends the process with a failure.
const char* __asan_default_options() { return "detect_leaks=1:halt_on_error=1"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
const char* __lsan_default_options() { return "suppressions=" ZO_LSAN_SUPPRESSIONS; }

}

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
