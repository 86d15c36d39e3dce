/*
 * Forks a child that stops itself before running its body, then lets it run from one system-call
 * stop to the next. The parent passes the entries to a callback, which may look into the stopped
 * child's memory and decides whether the child goes on. The loop ends when the child is gone or
 * refused.
 */
#include <support/TracedChild.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{

namespace
{

[[noreturn]] void runChild(const std::function<void()>& body)
{
	if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
		_exit(1);
	// Stopped until the parent has set the tracing up.
	raise(SIGSTOP);
	try
	{
		body();
	}
	catch (...)
	{
		_exit(1);
	}
	// _exit skips the exit handlers and the stdio buffers copied from the parent by the fork.
	_exit(0);
}

} // namespace

int traceChild(const std::function<void()>& body, const std::function<bool(const SystemCall&)>& onCall)
{
	const pid_t child = fork();
	if (child == 0)
		runChild(body);
	int status = 0;
	if (child < 0 || waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
		return -1;
	// TRACESYSGOOD sets bit 0x80 in system-call stops, which tells them from a real SIGTRAP;
	// EXITKILL ends the child if this process dies.
	ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
	int calls = 0;
	int signal = 0;
	for (;;)
	{
		if (ptrace(PTRACE_SYSCALL, child, nullptr, signal) != 0 || waitpid(child, &status, 0) != child ||
			!WIFSTOPPED(status))
			break;
		signal = 0;
		if (WSTOPSIG(status) != (SIGTRAP | 0x80))
		{
			// A signal of the child's own goes on to it.
			signal = WSTOPSIG(status);
			continue;
		}
		// A call stops the child at its entry and again at its return; only the entry is reported.
		__ptrace_syscall_info info = {};
		if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof(info), &info) <= 0 || info.op != PTRACE_SYSCALL_INFO_ENTRY)
			continue;
		SystemCall call = {child, info.entry.nr, {}};
		for (int i = 0; i < 6; ++i)
			call.args[i] = info.entry.args[i];
		if (!onCall(call))
		{
			kill(child, SIGKILL);
			waitpid(child, &status, 0);
			break;
		}
		++calls;
	}
	return calls;
}

bool readChildMemory(pid_t child, uint64_t address, void* out, size_t size)
{
	iovec local = {out, size};
	iovec remote = {reinterpret_cast<void*>(address), size};
	// A partial copy counts as failure.
	return process_vm_readv(child, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

} // testsupport
