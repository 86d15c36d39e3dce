#include <support/WithoutRandomSource.h>

#include <support/ProgramRun.h>

#include <cerrno>
#include <cstddef>
#include <exception>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport
{

namespace
{

#if defined(__x86_64__)
const unsigned ARCHITECTURE = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
const unsigned ARCHITECTURE = AUDIT_ARCH_AARCH64;
#else
const unsigned ARCHITECTURE = 0;
#endif

// The child's exit statuses besides body's own 0.
const int BODY_THREW = 1;
const int NO_FILTER = 2;

/** Refuses getrandom to this process from now on, as a sandbox would; false when the system cannot. */
bool refuseGetrandom()
{
	if (ARCHITECTURE == 0)
		return false;
	sock_filter filter[] = {
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ARCHITECTURE, 1, 0),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	};
	sock_fprog program = {static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
	if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
		return false;
	char byte = 0;
	return getrandom(&byte, 1, 0) < 0 && errno == EPERM;
}

/**
 * Where the system lets this process have mounts of its own, the random
 * devices read as empty files too, so that no fallback to them finds a random
 * source either. Without that, getrandom refused is the failure.
 */
void hideRandomDevices()
{
	if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
		return;
	for (const char* device : {"/dev/urandom", "/dev/random"})
		mount("/dev/null", device, nullptr, MS_BIND, nullptr);
}

void writeAll(int fd, const std::string& text)
{
	for (size_t done = 0; done < text.size();)
	{
		const ssize_t n = write(fd, text.data() + done, text.size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return;
		done += static_cast<size_t>(n);
	}
}

[[noreturn]] void runChild(const std::function<std::string()>& body, int out)
{
	hideRandomDevices();
	if (!refuseGetrandom())
		_exit(NO_FILTER);
	try
	{
		writeAll(out, body());
	}
	catch (const std::exception& e)
	{
		writeAll(out, std::string("body threw: ") + e.what());
		_exit(BODY_THREW);
	}
	catch (...)
	{
		writeAll(out, "body threw something other than a std::exception");
		_exit(BODY_THREW);
	}
	// Past the exit handlers (the leak check among them): the child shares what the parent holds.
	_exit(0);
}

} // namespace

std::optional<std::string> runWithoutRandomSource(const std::function<std::string()>& body)
{
	int ends[2];
	if (pipe2(ends, O_CLOEXEC) != 0)
		return std::string("no pipe to the child");
	const pid_t child = fork();
	if (child == 0)
	{
		close(ends[0]);
		runChild(body, ends[1]);
	}
	close(ends[1]);
	if (child < 0)
	{
		close(ends[0]);
		return std::string("no child process");
	}
	// No body takes a minute; the guard only keeps a hung child from hanging the test run.
	const int status = waitForProgram(child, 600);
	std::string said;
	char buffer[4096];
	for (;;)
	{
		const ssize_t n = read(ends[0], buffer, sizeof(buffer));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		said.append(buffer, static_cast<size_t>(n));
	}
	close(ends[0]);
	if (status == NO_FILTER)
		return std::nullopt;
	if (status == -1)
		return "the child did not end: " + said;
	if (status != 0 && status != BODY_THREW)
		return "the child ended with status " + std::to_string(status) + ": " + said;
	return said;
}

} // testsupport
