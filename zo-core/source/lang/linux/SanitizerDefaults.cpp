// Compiled into every test binary and every program (through the framework's entry
// point): the sanitizer settings, the one list of leaks that are not ours, and the
// driver modules kept loaded, so a run by hand checks exactly what a test run does.
// Settings given in the environment (ASAN_OPTIONS, LSAN_OPTIONS) still win.
#include <dlfcn.h>
#include <link.h>
#include <cstring>

extern "C" {

// Any sanitizer report ends the process with a failure.
// The leak check's own record of dynamic thread-local blocks goes wrong once the libraries
// that the GL, sound and movie stacks load at run time come and go: a program started
// from a test then read a block at a nonsense address and ended in the check itself
// ("Tracer caught signal 11"). Without that record the blocks are still found, as heap
// blocks reachable from each thread's own table of them.
const char* __asan_default_options() { return "detect_leaks=1:halt_on_error=1:intercept_tls_get_addr=0"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Leaks inside third-party libraries, matched by module name; our own code gets no entry.
// Mesa's DRI drivers (swrast_dri.so and the hardware ones, all named *_dri.so) keep
// per-process state that they never free. The system's D-Bus library, which SDL loads
// when a desktop session is present (a window under X11), leaves a block of its own
// behind at exit.
const char* __lsan_default_suppressions() { return "leak:_dri.so\nleak:libdbus-1.so\n"; }

}

#if defined(__SANITIZE_ADDRESS__)

namespace
{

bool isDriDriver(const char* path)
{
	const size_t length = path ? strlen(path) : 0;
	const char suffix[] = "_dri.so";
	return length >= sizeof(suffix) - 1 && strcmp(path + length - (sizeof(suffix) - 1), suffix) == 0 &&
		strstr(path, "/dri/") != nullptr;
}

} // namespace

/**
 * Mesa unloads its DRI driver when the last EGL display closes (SDL does that when it
 * quits), before the leak check at exit. The driver's memory, reachable only through the
 * driver's own globals, then shows as leaks of an "unknown module" that no suppression
 * can name. Kept loaded, the check follows the driver's pointers and names its module.
 * The process is ending or will open the driver again; either way nothing is lost.
 * Exported from the executable (see the sanitizer link options), so Mesa's call lands here.
 * The C library declares the handle never null, dlinfo's too, so the compiler drops any
 * test of it here: a null handle is the caller's fault, as it is with the library's own.
 */
extern "C" int dlclose(void* handle)
{
	using Close = int (*)(void*);
	static const Close next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
	link_map* map = nullptr;
	if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && isDriDriver(map->l_name))
		return 0;
	return next ? next(handle) : -1;
}

#endif
