#pragma once
// Small helpers for GDI tests: DIB sections of any depth selected into memory contexts, and a
// fixture that puts the display depth and the raster engine back after each test.
#include <gtest/gtest.h>
#include <platform/gdi/gdi.h>
#include <platform/gdi/testing.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace gdi_test {

// A bitmap selected into its own memory context; frees both.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    void* bits = nullptr;

    explicit Canvas(HBITMAP b) : bitmap(b) {
        BITMAP bm{};
        if (GetObjectW(b, sizeof bm, &bm)) bits = bm.bmBits;
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

// BITMAPINFO with room for a full colour table or bit masks.
struct Info {
    BITMAPINFOHEADER header{};
    RGBQUAD colours[256]{};
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

inline Info DibInfo(int bpp, int width, int height, bool greyTable = true) {
    Info info;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bpp);
    info.header.biCompression = BI_RGB;
    if (bpp <= 8 && greyTable) {
        const int n = 1 << bpp;
        for (int i = 0; i < n; ++i) {
            const BYTE v = static_cast<BYTE>(n == 1 ? 0 : i * 255 / (n - 1));
            // Slightly different channels keep every entry distinct and the ROPs meaningful.
            info.colours[i] = RGBQUAD{v, static_cast<BYTE>(255 - v), v, 0};
        }
    }
    return info;
}

inline HBITMAP MakeDib(int bpp, int width, int height, void** bits) {
    Info info = DibInfo(bpp, width, height);
    return CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, bits, nullptr, 0);
}

// Raw bytes of a bitmap's pixels (DIB sections and device-dependent bitmaps alike).
inline std::vector<BYTE> PixelsOf(HBITMAP bitmap) {
    BITMAP bm{};
    GetObjectW(bitmap, sizeof bm, &bm);
    std::vector<BYTE> out(static_cast<size_t>(bm.bmWidthBytes) * bm.bmHeight);
    if (bm.bmBits) {
        std::memcpy(out.data(), bm.bmBits, out.size());
    } else {
        GetBitmapBits(bitmap, static_cast<LONG>(out.size()), out.data());
    }
    return out;
}

// Raw pixel access over a top-down DIB section's memory.
struct RawDib {
    int bpp, width, height;
    BYTE* bits;
    size_t stride() const { return ((static_cast<size_t>(width) * bpp + 31) / 32) * 4; }
    uint32_t Get(int x, int y) const {
        const BYTE* row = bits + stride() * y;
        const size_t bit = static_cast<size_t>(x) * bpp;
        uint32_t v = 0;
        if (bpp < 8) return (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        std::memcpy(&v, row + bit / 8, bpp / 8);
        return v;
    }
    void Put(int x, int y, uint32_t v) {
        BYTE* row = bits + stride() * y;
        const size_t bit = static_cast<size_t>(x) * bpp;
        if (bpp < 8) {
            const int shift = 8 - bpp - static_cast<int>(bit % 8);
            const BYTE mask = static_cast<BYTE>(((1u << bpp) - 1) << shift);
            row[bit / 8] = static_cast<BYTE>((row[bit / 8] & ~mask) | ((v << shift) & mask));
            return;
        }
        std::memcpy(row + bit / 8, &v, bpp / 8);
    }
};

// A top-down DIB section of any depth in its own context, with raw access to its pixels.
struct TopDownDib {
    Info info;
    void* bits = nullptr;
    std::unique_ptr<Canvas> canvas;
    RawDib raw;
    TopDownDib(int bpp, int w, int h) : info(DibInfo(bpp, w, -h)) {
        HBITMAP b = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
        canvas = std::make_unique<Canvas>(b);
        raw = RawDib{bpp, w, h, static_cast<BYTE*>(bits)};
    }
};

class GdiTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::SetDisplayDepthForTesting(32);
        platform::SetBlitPathForTesting(platform::BlitPath::kFast);
    }
};

}  // namespace gdi_test
