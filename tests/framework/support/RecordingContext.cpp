/*
 * Holds the live-texture counts, which constructors raise and destructors lower.
 */
#include "RecordingContext.h"

namespace frameworktest
{

int NamedTexture::sm_live = 0;
int EmptyCubeTexture::sm_live = 0;

} // frameworktest
