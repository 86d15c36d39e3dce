/*
 * Registers the object under the palette class id; neither constructor nor destructor does more.
 */
#include <gr/Palette.h>

namespace gr
{

Palette::Palette() : ContextObject(CLASSID_PALETTE)
{
}

Palette::~Palette()
{
}

} // gr
