#ifndef TESTS_PF_CLIPWRITER_H
#define TESTS_PF_CLIPWRITER_H

#include <string>

namespace pftest
{

/** What a generated clip holds. */
struct ClipSpec
{
	int width;
	int height;
	int framesPerSecond;
	int frames;
	/** 0 for a clip without a sound track. */
	int soundRate;
};

/**
 * Writes a small movie with FFmpeg's own encoders: MPEG-4 pictures (each a
 * flat colour, red growing with the picture's number) and, when asked, a mono
 * 16-bit PCM tone as long as the pictures. Returns false when it cannot.
 */
bool writeClip(const std::string& path, const ClipSpec& spec);

} // pftest

#endif
