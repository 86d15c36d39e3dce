/*
 * Finds an image in the folder of the data file that names it and has the graphics context create
 * it, throwing instead of handing callers a null pointer.
 */
#include "ImageLoader.h"
#include <gr/Context.h>
#include <io/IOException.h>
#include <io/PathName.h>
#include <lang/Format.h>

namespace game
{

lang::Ptr<gr::Image> loadImage(gr::Context* context, const lang::String& dataFileName,
	const lang::String& imageName)
{
	const io::PathName folder = io::PathName(dataFileName).parent();
	const lang::String path = io::PathName(folder.toString(), imageName).toString();
	lang::Ptr<gr::Image> image = context->createImage(path);
	if (!image)
		lang::throwError<io::IOException>(lang::Format("Failed to open {0}", path));
	return image;
}

} // game
