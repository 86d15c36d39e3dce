#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

extern char** environ;

namespace
{

// How often the watch looks at the child: the resolution of the mark and of SIGTERM's moment.
const long POLL_NS = 5 * 1000 * 1000;

double toSeconds(int64_t ns)
{
	return static_cast<double>(ns) * 1e-9;
}

int64_t nanoseconds(double s)
{
	return static_cast<int64_t>(std::llround(s * 1e9));
}

/** Finds the marks in a file that grows while the child writes it. */
class MarkWatch
{
public:
	MarkWatch(const std::string& file, const std::vector<std::string>& marks) :
		m_fd(open(file.c_str(), O_RDONLY | O_CLOEXEC)), m_marks(marks), m_seen(marks.size(), false)
	{
		for (const std::string& mark : marks)
			m_longest = std::max(m_longest, mark.size());
	}

	~MarkWatch()
	{
		if (m_fd >= 0)
			close(m_fd);
	}

	MarkWatch(const MarkWatch&) = delete;
	MarkWatch& operator=(const MarkWatch&) = delete;

	/** Reads what the child wrote since the last look; the marks that appeared in it. */
	std::vector<size_t> look()
	{
		std::vector<size_t> found;
		if (m_fd < 0 || m_longest == 0)
			return found;
		char buffer[65536];
		ssize_t n;
		while ((n = read(m_fd, buffer, sizeof(buffer))) > 0)
		{
			m_tail.append(buffer, static_cast<size_t>(n));
			for (size_t i = 0; i < m_marks.size(); ++i)
			{
				if (!m_seen[i] && !m_marks[i].empty() && m_tail.find(m_marks[i]) != std::string::npos)
				{
					m_seen[i] = true;
					found.push_back(i);
				}
			}
			// Only what a mark split between two reads needs stays.
			if (m_tail.size() >= m_longest)
				m_tail.erase(0, m_tail.size() - (m_longest - 1));
		}
		return found;
	}

private:
	int m_fd;
	std::vector<std::string> m_marks;
	std::vector<bool> m_seen;
	size_t m_longest = 0;
	std::string m_tail;
};

void readRecord(const std::string& file, ProgramRun::Result& result)
{
	const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return;
	FrameRecord::Header head;
	if (read(fd, &head, sizeof(head)) == static_cast<ssize_t>(sizeof(head)) && head.magic == FrameRecord::MAGIC)
	{
		const size_t kept = static_cast<size_t>(std::min<uint64_t>(head.swaps, FrameRecord::MOST_SWAPS));
		result.swapsNs.resize(kept);
		const ssize_t bytes = static_cast<ssize_t>(kept * sizeof(int64_t));
		result.hasRecord = bytes == 0 || read(fd, result.swapsNs.data(), static_cast<size_t>(bytes)) == bytes;
		result.loadedNs = head.loadedNs;
	}
	close(fd);
	if (!result.hasRecord)
		result.swapsNs.clear();
}

} // namespace

int64_t ProgramRun::now()
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

ProgramRun::Result ProgramRun::run(const Plan& plan)
{
	Result result;
	// Both files are made before the child starts, so a stale one is never read.
	const int out = open(plan.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (out < 0)
		throw std::runtime_error("cannot make " + plan.outputFile);
	close(out);
	if (!plan.recordFile.empty())
		unlink(plan.recordFile.c_str());

	std::vector<std::string> environment;
	for (char** e = environ; *e; ++e)
		environment.push_back(*e);
	for (const std::string& e : plan.environment)
		environment.push_back(e);
	if (!plan.frameClock.empty())
	{
		environment.push_back("LD_PRELOAD=" + plan.frameClock);
		environment.push_back("ZO_FRAME_RECORD=" + plan.recordFile);
	}
	std::vector<char*> envp;
	for (std::string& e : environment)
		envp.push_back(&e[0]);
	envp.push_back(nullptr);
	std::vector<std::string> arguments = plan.arguments;
	std::vector<char*> argv;
	for (std::string& a : arguments)
		argv.push_back(&a[0]);
	argv.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, plan.outputFile.c_str(), O_WRONLY | O_APPEND, 0);
	posix_spawn_file_actions_adddup2(&actions, 1, 2);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	pid_t pid = 0;
	result.startNs = now();
	const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0)
		throw std::runtime_error("cannot start " + plan.arguments[0] + ": " + std::strerror(spawned));
	result.started = true;

	MarkWatch watch(plan.outputFile, plan.marks);
	result.marksAt.assign(plan.marks.size(), -1.0);
	int64_t termNs = plan.termAfterStart >= 0.0 ? result.startNs + nanoseconds(plan.termAfterStart) : -1;
	int64_t termSentNs = -1;
	int status = 0;
	rusage usage;
	for (;;)
	{
		const pid_t done = wait4(pid, &status, WNOHANG, &usage);
		const int64_t t = now();
		if (done == pid)
		{
			result.endNs = t;
			break;
		}
		for (size_t i : watch.look())
		{
			result.marksAt[i] = toSeconds(t - result.startNs);
			const int64_t afterMark = t + nanoseconds(plan.termAfterMark);
			if (static_cast<int>(i) == plan.termMark && plan.termAfterMark >= 0.0 && (termNs < 0 || afterMark < termNs))
				termNs = afterMark;
		}
		if (termNs >= 0 && termSentNs < 0 && t >= termNs)
		{
			kill(pid, SIGTERM);
			termSentNs = now();
		}
		if (t - result.startNs >= nanoseconds(plan.timeout))
		{
			kill(pid, SIGKILL);
			wait4(pid, &status, 0, &usage);
			result.endNs = now();
			result.timedOut = true;
			break;
		}
		const timespec pause = {0, POLL_NS};
		nanosleep(&pause, nullptr);
	}
	// What the child wrote last: it is gone, so this is all of it.
	for (size_t i : watch.look())
		result.marksAt[i] = toSeconds(result.endNs - result.startNs);

	result.seconds = toSeconds(result.endNs - result.startNs);
	result.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
	result.exited = WIFEXITED(status);
	result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
	if (termSentNs >= 0)
	{
		result.termAt = toSeconds(termSentNs - result.startNs);
		result.termLatency = toSeconds(result.endNs - termSentNs);
	}
	if (!plan.recordFile.empty())
		readRecord(plan.recordFile, result);
	if (termSentNs >= 0)
	{
		// The frame SIGTERM came in ends at the first swap after it; without one, the
		// program ended within that frame, or between frames.
		const auto next = std::upper_bound(result.swapsNs.begin(), result.swapsNs.end(), termSentNs);
		const int64_t answerFrom = next != result.swapsNs.end() ? *next : termSentNs;
		result.termAfterFrame = toSeconds(result.endNs - std::min(answerFrom, result.endNs));
	}
	return result;
}

double ProgramRun::Result::longestFrame() const
{
	if (!hasRecord)
		return 0.0;
	int64_t longest = 0;
	for (size_t f = 1; f < swapsNs.size(); ++f)
		longest = std::max(longest, swapsNs[f] - swapsNs[f - 1]);
	// A run that did not end by itself was cut short inside a frame (or before the first one).
	if (timedOut || !exited)
		longest = std::max(longest, endNs - (swapsNs.empty() ? loadedNs : swapsNs.back()));
	return toSeconds(longest);
}

std::vector<double> ProgramRun::Result::framesAfter(size_t i) const
{
	std::vector<double> frames;
	if (!hasRecord || !seen(i))
		return frames;
	// The mark was printed in the frame then running, at most a poll before the watch
	// saw it (a frame that prints the mark, one that builds a level, is longer than a
	// poll): the frames after it begin at the first swap after that moment.
	const int64_t printedBy = startNs + nanoseconds(marksAt[i]) - POLL_NS;
	size_t f = static_cast<size_t>(std::upper_bound(swapsNs.begin(), swapsNs.end(), printedBy) - swapsNs.begin());
	for (++f; f < swapsNs.size(); ++f)
		frames.push_back(toSeconds(swapsNs[f] - swapsNs[f - 1]));
	if ((timedOut || !exited) && !swapsNs.empty() && swapsNs.back() > printedBy)
		frames.push_back(toSeconds(endNs - swapsNs.back()));
	return frames;
}

double ProgramRun::Result::longestFrameAfter(size_t i) const
{
	const std::vector<double> frames = framesAfter(i);
	return frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end());
}

std::string ProgramRun::Result::ending() const
{
	if (!started)
		return "not started";
	if (timedOut)
		return "timed out after " + std::to_string(static_cast<int>(std::lround(seconds))) + " s";
	if (exited)
		return "exit " + std::to_string(status);
	const char* name = sigabbrev_np(status);
	return name ? std::string("SIG") + name : "signal " + std::to_string(status);
}
