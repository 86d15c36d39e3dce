#ifndef GR_PALETTE_H
#define GR_PALETTE_H

#include <gr/ContextObject.h>
#include <gr/SurfaceFormat.h>

namespace gr
{

/** Colour table of paletted (P4, P8) surfaces. Entries go in and out in any integer pixel format. */
class Palette : public ContextObject
{
public:
	Palette();
	~Palette() override;

	/** Converts count pixels of src (in srcFormat) into the palette from entry `first` on. */
	virtual void setEntries(int first, const void* src, const SurfaceFormat& srcFormat, int count) = 0;

	/**
	 * Converts palette entries 0 to count-1 into dst (in dstFormat), starting at
	 * pixel position `first` of dst: the offset is into the destination, not the palette.
	 */
	virtual void getEntries(int first, void* dst, const SurfaceFormat& dstFormat, int count) = 0;

	virtual int entries() const = 0;
};

} // gr

#endif
