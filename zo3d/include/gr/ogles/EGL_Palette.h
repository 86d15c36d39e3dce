#ifndef GR_OGLES_EGL_PALETTE_H
#define GR_OGLES_EGL_PALETTE_H

#include <gr/Palette.h>

namespace gr
{

/**
 * The OpenGL ES back end's palette: a plain block of A8R8G8B8 colours in memory
 * (paletted images are converted to direct colour before upload).
 */
class EGL_Palette : public Palette
{
public:
	explicit EGL_Palette(int entries);
	~EGL_Palette() override;

	void setEntries(int first, const void* src, const SurfaceFormat& srcFormat, int count) override;
	void getEntries(int first, void* dst, const SurfaceFormat& dstFormat, int count) override;
	int entries() const override { return m_entries; }

	/** The colours, entries() of them, 4 bytes each. */
	const unsigned char* data() const { return m_data; }

private:
	unsigned char* m_data;
	int m_entries;
	SurfaceFormat m_format;

	EGL_Palette(const EGL_Palette&) = delete;
	EGL_Palette& operator=(const EGL_Palette&) = delete;
};

} // gr

#endif
