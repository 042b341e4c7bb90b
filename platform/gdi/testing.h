#pragma once
// Settings for tests. Not for production code.
#include <platform/base/export.h>

namespace platform {

// The display depth: 1, 4, 8, 16 (5-6-5), 24 or 32. It applies to display contexts and
// compatible bitmaps made afterwards, and remakes the screen surface (black) at the new depth.
// FALSE for other depths or while a display context is open. The display starts at the depth
// that the environment variable CORVANE_DISPLAY_DEPTH names (so that whole test programs run at
// 8 or 16 bits), else at 32; another value is reported on standard error and ignored.
PLATFORM_API bool SetDisplayDepthForTesting(int bitsPerPixel);

// Which raster engine draws: the fast per-format row loops (default) or the plain per-pixel
// reference path. Tests draw with both and compare.
enum class BlitPath { kFast, kReference };
PLATFORM_API void SetBlitPathForTesting(BlitPath path);
PLATFORM_API BlitPath GetBlitPathForTesting();

// Which pixel loops the fast engine runs: the baseline set runs on any x86-64; the AVX2 set
// needs a CPU with AVX2, the AVX-512 set one with AVX-512 (F, BW, DQ and VL); the widest the CPU
// runs is chosen when the library loads. FALSE, and nothing changes, for a set that this build
// or this CPU cannot run.
enum class PixelKernelSet { kBaseline, kAvx2, kAvx512 };
PLATFORM_API bool SetPixelKernelsForTesting(PixelKernelSet set);
PLATFORM_API PixelKernelSet GetPixelKernelsForTesting();

}  // namespace platform
