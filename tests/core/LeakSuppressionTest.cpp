// The leak check's one list of leaks that are not ours: a block left behind inside the
// system's D-Bus library (which SDL uses under a desktop session) lets the process end
// cleanly, while a block our own code leaves behind still fails it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <cstdlib>
#include <functional>
#include <thread>

namespace
{

/**
 * Runs the leaking call on a thread that then ends, so no live stack still points at
 * the block when the leak check runs at exit; then ends the process.
 */
[[noreturn]] void leakAndExit(const std::function<void()>& leak)
{
	std::thread(leak).join();
	std::exit(0);
}

bool failed(int status)
{
	return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(LeakSuppressionTest, OnlyLeaksInsideTheDBusLibraryAreForgiven)
{
#if !defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "the leak check runs in the sanitizer build only";
#else
	// Kept loaded: the leak check names a block's module only while the module is mapped.
	void* dbus = dlopen("libdbus-1.so.3", RTLD_NOW);
	if (!dbus)
		GTEST_SKIP() << "the system's D-Bus library is not installed";
	// Allocates the escaped text inside the library (dbus_malloc itself only jumps to
	// malloc, so no frame of the library would show).
	typedef char* (*Escape)(const char*);
	const Escape escape = reinterpret_cast<Escape>(dlsym(dbus, "dbus_address_escape_value"));
	ASSERT_NE(nullptr, escape);
	// Called through a volatile pointer, so the compiler cannot drop the unused block.
	void* (*const volatile ownMalloc)(size_t) = std::malloc;

	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(leakAndExit([escape] { escape("a value to escape"); }), testing::ExitedWithCode(0), "");
	EXPECT_EXIT(leakAndExit([ownMalloc] { ownMalloc(1032); }), failed, "LeakSanitizer: detected memory leaks");
#endif
}

} // namespace
