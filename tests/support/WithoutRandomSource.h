#ifndef TESTSUPPORT_WITHOUTRANDOMSOURCE_H
#define TESTSUPPORT_WITHOUTRANDOMSOURCE_H

#include <functional>
#include <optional>
#include <string>

namespace testsupport
{

/**
 * Runs body in a child process in which the system's random source fails: before
 * body runs, a seccomp filter refuses getrandom with EPERM, as a sandbox's filter
 * does, and where the system lets the child have mounts of its own, the random
 * devices read as empty files. The child is a fork, and keeps what this process drew before (a secret
 * drawn once per process stays drawn); for a child that has drawn nothing yet,
 * call it from a death test in "threadsafe" style, which runs the test afresh in
 * a new process. body reports through what it returns (gtest's assertions in the
 * child do not reach this process) and should keep it under a few kilobytes.
 * @return What body returned (empty, by custom, when all went as it expected), or
 *	what ended the child otherwise (an exception, a signal); std::nullopt when this
 *	machine cannot refuse the call to a process, where a test skips.
 */
std::optional<std::string> runWithoutRandomSource(const std::function<std::string()>& body);

} // testsupport

#endif
