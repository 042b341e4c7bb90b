#pragma once
// Helpers for text tests: a 32-bit canvas whose pixels are read straight from memory (so that
// nothing outside a clip is hidden by GetPixel), fonts freed at the end, and ink boxes.
#include <gtest/gtest.h>
#include <platform/gdi/gdi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

namespace text_test {

// A white top-down 32-bit DIB section in its own memory context, black text.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    std::uint32_t* bits = nullptr;
    int width, height;

    Canvas(int w, int h) : width(w), height(h) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<std::uint32_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
        Clear(0xFFFFFF);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    void Clear(std::uint32_t raw) {
        for (int i = 0; i < width * height; ++i) bits[i] = raw;
    }
    // 0x00RRGGBB, as the DIB stores it.
    std::uint32_t At(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }

    // The smallest rectangle holding every pixel that is not `background`; empty when none.
    RECT Ink(std::uint32_t background = 0xFFFFFF) const {
        RECT r{width, height, 0, 0};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (At(x, y) == background) continue;
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
        }
        if (r.right <= r.left) r = RECT{0, 0, 0, 0};
        return r;
    }
    bool Blank(std::uint32_t background = 0xFFFFFF) const {
        const RECT r = Ink(background);
        return r.right <= r.left;
    }
};

// A font selected into a context for one scope, then deselected and freed.
struct ScopedFont {
    HDC dc;
    HFONT font;
    HGDIOBJ previous;
    ScopedFont(HDC d, int height, const wchar_t* face, int quality = DEFAULT_QUALITY)
        : dc(d),
          font(CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, quality, 0,
                           face)),
          previous(SelectObject(d, font)) {}
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;
    ~ScopedFont() {
        SelectObject(dc, previous);
        DeleteObject(font);
    }
};

// The names of the platform's font files, which scripts/bootstrap installs.
inline const std::set<std::string>& OurFontFiles() {
    static const std::set<std::string> names = {"uming.ttc",
                                                "DejaVuSansCondensed.ttf",
                                                "DejaVuSansCondensed-Bold.ttf",
                                                "DejaVuSans.ttf",
                                                "DejaVuSans-Bold.ttf",
                                                "DejaVuSerif.ttf",
                                                "DejaVuSerif-Bold.ttf",
                                                "DejaVuSansMono.ttf",
                                                "DejaVuSansMono-Bold.ttf"};
    return names;
}

inline SIZE Extent(HDC dc, const wchar_t* text) {
    SIZE s{-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &s));
    return s;
}

}  // namespace text_test
