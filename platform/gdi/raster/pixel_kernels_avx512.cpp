// The kernel set for CPUs with AVX-512 (its foundation, byte and word, double and quad word,
// and vector length parts): the same loops over 64-byte vectors. This file alone is compiled
// for them, and nothing in it is reached before the CPU was found to have them.
#include <platform/gdi/raster/internal/pixel_loops.h>

namespace platform::gdi {

extern const PixelKernels kAvx512PixelKernels = PixelLoops<64, true>::Table("avx512");

}  // namespace platform::gdi
