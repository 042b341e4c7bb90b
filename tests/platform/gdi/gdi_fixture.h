#pragma once
// Small helpers for GDI tests: DIB sections of any depth selected into memory contexts, and a
// fixture that puts the display depth and the raster engine back after each test.
#include <gtest/gtest.h>
#include <platform/gdi/gdi.h>
#include <platform/gdi/testing.h>

#include <cstring>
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

class GdiTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::SetDisplayDepthForTesting(32);
        platform::SetBlitPathForTesting(platform::BlitPath::kFast);
    }
};

}  // namespace gdi_test
