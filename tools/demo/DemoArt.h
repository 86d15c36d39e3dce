#ifndef DATATOOL_DEMOART_H
#define DATATOOL_DEMOART_H

#include <string>

namespace datatool
{

/**
 * Draws the demo game's pictures, plain generic shapes made from code: blocks
 * of wood, stone and a light material in three shapes, balls, a launcher,
 * chips and a puff for particles, the scenery (sky, hills, ground,
 * cloud, grass), a masonry mask and the dots of flight trails. Each is one
 * PNG in the folder, named as the demo's sheet layouts list them. The same
 * input always gives the same pixels.
 */
class DemoArt
{
public:
	static void drawAll(const std::string& folder);
};

} // datatool

#endif
