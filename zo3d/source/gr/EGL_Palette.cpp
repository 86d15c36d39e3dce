#include <gr/ogles/EGL_Palette.h>
#include <gr/GraphicsException.h>
#include <lang/Format.h>
#include <lang/OutOfMemoryException.h>
#include <new>

namespace gr
{

// The palette holds no GL object, so it lives with the device-independent code and
// its tests need no GL.

EGL_Palette::EGL_Palette(int entries) : m_data(nullptr), m_entries(0), m_format(SurfaceFormat::A8R8G8B8)
{
	if (entries < 0)
		lang::throwError(GraphicsException(lang::Format("Invalid palette size: {0}", entries)));
	if (entries > 0)
	{
		m_data = new (std::nothrow) unsigned char[size_t(entries) * 4];
		if (!m_data)
			lang::throw_OutOfMemoryException();
	}
	m_entries = entries;
}

EGL_Palette::~EGL_Palette()
{
	delete[] m_data;
}

void EGL_Palette::setEntries(int first, const void* src, const SurfaceFormat& srcFormat, int count)
{
	if (count <= 0)
		return;
	// Palettes come from image files: an entry range beyond the table is refused, never written.
	if (first < 0 || count > m_entries - first)
		lang::throwError(GraphicsException(
			lang::Format("Palette entries {0} to {1} outside palette of {2} entries", first, first + count - 1, m_entries)));
	m_format.copyPixels(m_data + size_t(first) * 4, SurfaceFormat(), nullptr, srcFormat, src, SurfaceFormat(), nullptr,
		count);
}

void EGL_Palette::getEntries(int first, void* dst, const SurfaceFormat& dstFormat, int count)
{
	if (count <= 0)
		return;
	if (first < 0 || count > m_entries)
		lang::throwError(GraphicsException(
			lang::Format("Palette entries 0 to {0} outside palette of {1} entries", count - 1, m_entries)));
	// The offset selects the pixel position in the destination, not the first entry read.
	unsigned char* out = static_cast<unsigned char*>(dst) + int64_t(first) * dstFormat.bitsPerPixel() / 8;
	dstFormat.copyPixels(out, SurfaceFormat(), nullptr, m_format, m_data, SurfaceFormat(), nullptr, count);
}

} // gr
