// The choice of kernel set: once when the library loads, from what the CPU offers; tests may
// choose again.
#include <platform/gdi/raster/internal/pixel_kernels.h>
#include <platform/gdi/testing.h>

#include <atomic>

namespace platform::gdi {
namespace {

// The AVX2 set where this build has one and the CPU (and the system, which must save the wide
// registers) runs it.
const PixelKernels* UsableAvx2Kernels() {
#if defined(CORVANE_RASTER_AVX2)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return &kAvx2PixelKernels;
#endif
    return nullptr;
}

std::atomic<const PixelKernels*> g_active{&kBaselinePixelKernels};

[[gnu::constructor]] void ChooseKernelsAtLoad() {
    if (const PixelKernels* avx2 = UsableAvx2Kernels()) g_active.store(avx2);
}

}  // namespace

const PixelKernels& ActivePixelKernels() {
    return *g_active.load(std::memory_order_relaxed);
}

}  // namespace platform::gdi

namespace platform {

bool SetPixelKernelsForTesting(PixelKernelSet set) {
    const gdi::PixelKernels* chosen =
        set == PixelKernelSet::kBaseline ? &gdi::kBaselinePixelKernels : gdi::UsableAvx2Kernels();
    if (!chosen) return false;
    gdi::g_active.store(chosen);
    return true;
}

PixelKernelSet GetPixelKernelsForTesting() {
    return gdi::g_active.load() == &gdi::kBaselinePixelKernels ? PixelKernelSet::kBaseline
                                                               : PixelKernelSet::kAvx2;
}

}  // namespace platform
