#ifndef GAME_IMAGELOADER_H
#define GAME_IMAGELOADER_H

#include <gr/Image.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace gr
{
class Context;
}

namespace game
{

/**
 * The image that a sheet or font file names: imageName is relative to the
 * folder of dataFileName. The context's loading errors pass through; a
 * context that answers with no image is an error too.
 */
lang::Ptr<gr::Image> loadImage(gr::Context* context, const lang::String& dataFileName,
	const lang::String& imageName);

} // game

#endif
