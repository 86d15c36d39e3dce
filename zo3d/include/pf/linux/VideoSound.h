#ifndef PF_LINUX_VIDEOSOUND_H
#define PF_LINUX_VIDEOSOUND_H

#include <cstdint>

namespace pf
{

/** A movie's sound track through an SDL audio queue; silent when no sound device opens. */
class VideoSound
{
public:
	/** Opens 16-bit stereo output at the given rate. */
	explicit VideoSound(int rate);
	~VideoSound();

	bool isOpen() const { return m_device != 0; }

	/** Queues interleaved stereo samples; count is the number of 16-bit values. */
	void queue(const int16_t* samples, int count);

	/** Sound queued but not yet played. */
	double queuedSeconds() const;

private:
	unsigned int m_device;
	int m_rate;
	bool m_initialised;

	VideoSound(const VideoSound&) = delete;
	VideoSound& operator=(const VideoSound&) = delete;
};

} // pf

#endif
