// The kernel set for any x86-64: 16-byte vectors, which SSE2 (part of every x86-64) provides.
#include <platform/gdi/raster/internal/pixel_loops.h>

namespace platform::gdi {

extern const PixelKernels kBaselinePixelKernels = PixelLoops<16, false>::Table("baseline");

}  // namespace platform::gdi
