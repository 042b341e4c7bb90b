// The choice of kernel set: once when the library loads, from what the CPU offers; tests may
// choose again.
#include <platform/gdi/raster/internal/pixel_kernels.h>
#include <platform/gdi/testing.h>

#include <atomic>

namespace platform::gdi {
namespace {

// The AVX2 and AVX-512 sets where this build has them and the CPU (and the system, which must
// save the wide registers; the compiler's checks ask it) runs them.
const PixelKernels* UsableAvx2Kernels() {
#if defined(CORVANE_RASTER_AVX2)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return &kAvx2PixelKernels;
#endif
    return nullptr;
}
const PixelKernels* UsableAvx512Kernels() {
#if defined(CORVANE_RASTER_AVX2)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl")) {
        return &kAvx512PixelKernels;
    }
#endif
    return nullptr;
}

std::atomic<const PixelKernels*> g_active{&kBaselinePixelKernels};

[[gnu::constructor]] void ChooseKernelsAtLoad() {
    if (const PixelKernels* avx512 = UsableAvx512Kernels()) {
        g_active.store(avx512);
    } else if (const PixelKernels* avx2 = UsableAvx2Kernels()) {
        g_active.store(avx2);
    }
}

}  // namespace

const PixelKernels& ActivePixelKernels() {
    return *g_active.load(std::memory_order_relaxed);
}

}  // namespace platform::gdi

namespace platform {

bool SetPixelKernelsForTesting(PixelKernelSet set) {
    const gdi::PixelKernels* chosen = set == PixelKernelSet::kBaseline ? &gdi::kBaselinePixelKernels
                                      : set == PixelKernelSet::kAvx2   ? gdi::UsableAvx2Kernels()
                                                                       : gdi::UsableAvx512Kernels();
    if (!chosen) return false;
    gdi::g_active.store(chosen);
    return true;
}

PixelKernelSet GetPixelKernelsForTesting() {
    const gdi::PixelKernels* active = gdi::g_active.load();
    return active == &gdi::kBaselinePixelKernels ? PixelKernelSet::kBaseline
           : active == gdi::UsableAvx2Kernels()  ? PixelKernelSet::kAvx2
                                                 : PixelKernelSet::kAvx512;
}

}  // namespace platform
