#pragma once
// Pixels in the screen's format as image files: the screen itself, the frame a display driver
// is handed (backend.h: Frame), or a copy of it a driver keeps. A 24-bit BMP file, or an 8-bit
// RGB PNG file of stored (uncompressed) deflate blocks: exact, simple, and with no library
// needed.
#include <vector>

#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/gdi/objects/screen.h>

namespace platform::display {

// The file of `area` of the surface (null: all of it), cut to the surface; no bytes when that
// leaves nothing.
PLATFORM_API std::vector<BYTE> EncodeBmp(const ScreenSurface& surface, const RECT* area = nullptr);
PLATFORM_API std::vector<BYTE> EncodePng(const ScreenSurface& surface, const RECT* area = nullptr);

}  // namespace platform::display
