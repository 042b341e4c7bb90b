// The kernel set for CPUs with AVX2: the same loops over 32-byte vectors. This file alone is
// compiled for AVX2, and nothing in it is reached before the CPU was found to have it.
#include <platform/gdi/raster/internal/pixel_loops.h>

namespace platform::gdi {

extern const PixelKernels kAvx2PixelKernels = PixelLoops<32, true>::Table("avx2");

}  // namespace platform::gdi
