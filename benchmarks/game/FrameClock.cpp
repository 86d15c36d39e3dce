// Preloaded into the game by the overlap benchmark: times the game's frames from outside,
// without a change to the program. Every buffer swap the game asks SDL for passes through
// here on its way to SDL; the interval between two swaps is a frame. The figures go into
// the file ZO_FRAME_RECORD names, mapped shared, so that they are there however the
// process ends (see FrameRecord.h).
#include "FrameRecord.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace
{

typedef void (*SwapFunc)(void* window);

SwapFunc s_swap = nullptr;
FrameRecord* s_record = nullptr;

int64_t now()
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

__attribute__((constructor)) void openRecord()
{
	s_swap = reinterpret_cast<SwapFunc>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
	const char* path = getenv("ZO_FRAME_RECORD");
	if (!path)
		return;
	const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0)
		return;
	void* map = MAP_FAILED;
	if (ftruncate(fd, sizeof(FrameRecord)) == 0)
		map = mmap(nullptr, sizeof(FrameRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
	close(fd);
	if (map == MAP_FAILED)
		return;
	// The file is new, and reads as zeros: only the pages the swaps fill count towards
	// the program's memory.
	s_record = static_cast<FrameRecord*>(map);
	s_record->header.loadedNs = now();
	s_record->header.magic = FrameRecord::MAGIC;
	// Only this process writes the record: a program it starts would clear it.
	unsetenv("ZO_FRAME_RECORD");
}

void recordSwap()
{
	FrameRecord& r = *s_record;
	if (r.header.swaps < FrameRecord::MOST_SWAPS)
		r.swapNs[r.header.swaps] = now();
	++r.header.swaps;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(void* window)
{
	if (s_swap)
		s_swap(window);
	if (s_record)
		recordSwap();
}
