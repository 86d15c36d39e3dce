#ifndef AUDIO_LINUX_AUDIOSESSION_H
#define AUDIO_LINUX_AUDIOSESSION_H

namespace audio
{

/**
 * The application's audio session. Linux mixes every program's sound in its
 * sound server, so there is nothing to negotiate: the session only records what
 * the output asked of it (initialised, category, active), in the order asked,
 * so that the output's start and stop keep their steps and can be observed.
 */
class AudioSession
{
public:
	/** Category four-character code of sound that mixes with other programs' and obeys the mute switch. */
	enum { CATEGORY_AMBIENT_SOUND = 0x616d6269 /* 'ambi' */ };

	static void initialize();
	static void setCategory(unsigned int category);
	static void setActive(bool active);

	static bool isInitialized();
	static unsigned int category();
	static bool isActive();
};

} // audio

#endif
