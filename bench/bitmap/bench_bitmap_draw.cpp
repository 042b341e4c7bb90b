// DrawTransparent of a whole image onto a memory context of the display's format (32 bits), on
// the transparent-blit path and on the mask path, beside memcpy of the same rows for scale.
// Bytes per second count the image's pixels (4 bytes each) on every line, so the rates compare
// directly. The scratch context is given, so the figures are the drawing alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <corvaneui/bitmap/CBitmapEx.h>
#include <platform/gdi/gdi.h>
#include <platform/kernel/version.h>

namespace {

constexpr COLORREF kKey = RGB(255, 0, 255);

// Takes a bitmap made here as its image, as a derived class may.
class BenchBitmap : public CBitmapEx {
public:
    BenchBitmap(int width, int height) {
        m_bitmap.m_hObject = ::CreateCompatibleBitmap(nullptr, width, height);
        m_nWidth = width;
        m_nHeight = height;
        m_bMaskDirty = true;
        const HDC dc = ::CreateCompatibleDC(nullptr);
        const HGDIOBJ old = ::SelectObject(dc, m_bitmap.m_hObject);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // About one pixel in seven keyed, in runs, as sprites have them.
                ::SetPixel(dc, x, y, (x / 3 + y) % 7 == 0 ? kKey : RGB(x, y, x ^ y));
            }
        }
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
    }
};

struct Target {
    Target(int width, int height) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.m_hObject = ::CreateCompatibleBitmap(nullptr, width, height);
        previous = ::SelectObject(dc.m_hDC, bitmap.m_hObject);
        scratch.CreateCompatibleDC(nullptr);
    }
    ~Target() { ::SelectObject(dc.m_hDC, previous); }
    CDC dc, scratch;
    CBitmap bitmap;
    HGDIOBJ previous;
};

void DrawTransparent(benchmark::State& state, platform::VersionFamily family) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    platform::SetVersionFamilyForTesting(family);
    BenchBitmap image(w, h);
    Target target(w, h);
    for (auto _ : state) {
        image.DrawTransparent(&target.dc, 0, 0, kKey, &target.scratch);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * w * h * 4);
    platform::SetVersionFamilyForTesting(platform::VersionFamily::NT);
}

void BM_DrawTransparentBlit(benchmark::State& state) {
    DrawTransparent(state, platform::VersionFamily::NT);
}
void BM_DrawTransparentMask(benchmark::State& state) {
    DrawTransparent(state, platform::VersionFamily::Win9x);
}

void BM_MemcpyRows(benchmark::State& state) {
    const std::size_t row = static_cast<std::size_t>(state.range(0)) * 4;
    const std::size_t rows = static_cast<std::size_t>(state.range(1));
    std::vector<unsigned char> from(row * rows, 0x5A), to(row * rows);
    for (auto _ : state) {
        for (std::size_t y = 0; y < rows; ++y) std::memcpy(&to[y * row], &from[y * row], row);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * row * rows));
}

#define SIZES Args({64, 64})->Args({1024, 768})
BENCHMARK(BM_MemcpyRows)->SIZES;
BENCHMARK(BM_DrawTransparentBlit)->SIZES;
BENCHMARK(BM_DrawTransparentMask)->SIZES;

}  // namespace

BENCHMARK_MAIN();
