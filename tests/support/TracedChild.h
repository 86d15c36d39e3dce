#ifndef TESTSUPPORT_TRACEDCHILD_H
#define TESTSUPPORT_TRACEDCHILD_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace testsupport
{

/** A system call that a traced child is entering, before it does anything. */
struct SystemCall
{
	pid_t child;
	uint64_t number;
	uint64_t args[6];
};

/**
 * Runs body in a child process that this one traces, and hands onCall each
 * system call the child enters from the start of body on, its exit included.
 * When onCall returns false, the child is killed there, before that call does
 * anything. A test sees what code asks of the system, or cuts it off at each
 * of its steps in turn, by counting calls instead of timing them.
 * @return The calls handed to onCall, or -1 when this machine does not let a
 *	process trace its child.
 */
int traceChild(const std::function<void()>& body, const std::function<bool(const SystemCall&)>& onCall);

/** Copies size bytes at address of the memory of a child stopped in onCall; false when it cannot. */
bool readChildMemory(pid_t child, uint64_t address, void* out, size_t size);

} // testsupport

#endif
