#ifndef IMGTEST_PICTURES_H
#define IMGTEST_PICTURES_H

#include "ImageWriters.h"

namespace imgtest
{

/** Red, green / blue, half-transparent white: the picture every colour format must deliver alike. */
inline Picture referencePicture()
{
	return Picture{2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu}};
}

/** An opaque grey for each 2-bit level: exact in every grey depth from 2 bits up. */
inline Picture greyPicture()
{
	return Picture{2, 2, {0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu}};
}

/** Greys with falling alpha, for grey-with-alpha formats. */
inline Picture greyAlphaPicture()
{
	return Picture{2, 2, {0xFF000000u, 0xC0555555u, 0x40AAAAAAu, 0x00FFFFFFu}};
}

/** Black and white only, for 1-bit greys. */
inline Picture blackWhitePicture()
{
	return Picture{2, 2, {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}};
}

/** A picture of w x h distinct opaque colours. */
inline Picture gradientPicture(int w, int h)
{
	Picture p{w, h, {}};
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			p.argb.push_back(0xFF000000u | uint32_t((x * 37) & 255) << 16 | uint32_t((y * 53) & 255) << 8 |
				uint32_t((x + y) * 11 & 255));
	return p;
}

} // imgtest

#endif
