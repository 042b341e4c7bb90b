#pragma once
// Pixel storage of every bitmap, and the per-pixel access that the reference raster path and the
// format conversions use. Internal to GDI.
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/gdi/objects/colour.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::gdi {

// Limits that keep every size computation far from overflow.
inline constexpr int kMaxBitmapSide = 1 << 20;
inline constexpr std::size_t kMaxBitmapBytes = std::size_t{256} << 20;

struct PixelFormat {
    int bpp = 32;          // 1, 4, 8, 16, 24, 32
    bool rgb565 = false;   // 16 bits: 5-6-5 rather than 5-5-5
    bool monoDdb = false;  // a monochrome device-dependent bitmap (text/background colour rules)
    std::vector<RGBQUAD> table;  // 2^bpp entries for bpp <= 8

    bool Indexed() const { return bpp <= 8; }
};

// Whether pixels of one format mean the same in the other (inline: the raster engine asks on
// every blit).
bool SameTable(const PixelFormat& a, const PixelFormat& b);
inline bool SameFormat(const PixelFormat& a, const PixelFormat& b) {
    if (a.bpp != b.bpp || a.monoDdb != b.monoDdb) return false;
    if (a.bpp == 16) return a.rgb565 == b.rgb565;
    return !a.Indexed() || SameTable(a, b);
}

// The bounding rectangle of what was drawn into a surface since it was last taken, gathered
// only for surfaces that are watched (window surfaces and the screen), so that the window system
// composes and presents what changed and nothing else.
struct DrawnBounds {
    bool watched = false;
    RECT rect{0, 0, 0, 0};  // empty: nothing drawn

    // Adds [left, right) x [top, bottom) when watched; an empty rectangle adds nothing.
    void Add(long long left, long long top, long long right, long long bottom) {
        if (!watched || right <= left || bottom <= top) return;
        const auto l = static_cast<LONG>(left), t = static_cast<LONG>(top);
        const auto r = static_cast<LONG>(right), b = static_cast<LONG>(bottom);
        if (rect.right <= rect.left) {
            rect = RECT{l, t, r, b};
            return;
        }
        rect = RECT{l < rect.left ? l : rect.left, t < rect.top ? t : rect.top,
                    r > rect.right ? r : rect.right, b > rect.bottom ? b : rect.bottom};
    }
    void Add(const RECT& r) { Add(r.left, r.top, r.right, r.bottom); }
};

struct Surface {
    PixelFormat format;
    int width = 0;
    int height = 0;
    std::ptrdiff_t pitch = 0;  // bytes from row y to row y + 1; negative for bottom-up DIBs
    BYTE* row0 = nullptr;      // row 0, the top row
    std::size_t stride = 0;    // |pitch|
    BYTE* base = nullptr;      // lowest address of the pixels
    std::unique_ptr<BYTE[], void (*)(void*)> storage{nullptr, nullptr};
    // Written through const Surface& by every drawing path, as the pixels are; callers of the
    // Add functions give coordinates inside the surface.
    mutable DrawnBounds drawn;

    BYTE* Row(int y) const { return row0 + static_cast<std::ptrdiff_t>(y) * pitch; }
    std::size_t Bytes() const { return stride * static_cast<std::size_t>(height); }
};

// Allocates zeroed pixels, rows `alignBytes`-aligned (2 for device-dependent bitmaps, 4 for DIBs).
// False when the size is out of range or memory is short.
bool AllocateSurface(Surface& s, int width, int height, PixelFormat format, int alignBytes,
                     bool topDown);
std::size_t RowBytes(int width, int bpp, int alignBytes);

inline std::uint32_t PixelMask(int bpp) {
    return bpp >= 32 ? 0xFFFFFFFFu : ((1u << bpp) - 1u);
}

std::uint32_t GetRaw(const Surface& s, int x, int y);
void PutRaw(const Surface& s, int x, int y, std::uint32_t raw);

// raw pixel value <-> plain colour (0x00BBGGRR). Encoding an indexed format picks the nearest
// table entry (an exact one when there is one, the lowest index among equals).
COLORREF Decode(const PixelFormat& f, std::uint32_t raw);
std::uint32_t Encode(const PixelFormat& f, COLORREF colour);
// A caller's colour once its context has resolved it (ResolveColour in handle_table.h): a
// DIBINDEX(n) is pixel value n where the format's table has an entry n and 0 otherwise; any
// other colour is encoded as Encode does.
inline bool IsDibIndex(COLORREF colour) {
    return (colour >> 16) == 0x10FFu;
}
std::uint32_t EncodeColour(const PixelFormat& f, COLORREF colour);
unsigned NearestIndex(const RGBQUAD* table, std::size_t count, COLORREF colour);

inline COLORREF QuadToColour(RGBQUAD q) {
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}
inline RGBQUAD ColourToQuad(COLORREF c) {
    return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
}

// The fixed tables of the display at 1, 4 and 8 bits per pixel.
const std::vector<RGBQUAD>& SystemTable(int bpp);
// The format of compatible bitmaps at a display depth.
PixelFormat DisplayFormat(int bpp);

}  // namespace platform::gdi
