#ifndef PF_LINUX_VIDEOSCREEN_H
#define PF_LINUX_VIDEOSCREEN_H

#include <cstdint>

struct SDL_Window;

namespace pf
{

/**
 * Draws movie pictures aspect-fit into the program's window (the window of
 * the current GL context) through a GL context of its own, so the game's
 * context and the GL state it caches stay untouched. Without a window it
 * draws nothing.
 */
class VideoScreen
{
public:
	VideoScreen();
	~VideoScreen();

	bool hasWindow() const { return m_context != nullptr; }

	/** Shows one RGBA picture of width x height pixels, black bars around it. */
	void show(const uint8_t* rgba, int width, int height);

	/** The largest rectangle of the picture's proportions centred in the screen. */
	static void fitRect(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight, int* x, int* y,
		int* width, int* height);

private:
	SDL_Window* m_window;
	void* m_context;
	void* m_previousContext;
	unsigned int m_texture;
	int m_textureWidth;
	int m_textureHeight;

	VideoScreen(const VideoScreen&) = delete;
	VideoScreen& operator=(const VideoScreen&) = delete;
};

} // pf

#endif
