#include <platform/gdi/objects/internal/surface.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform::gdi {

bool SameTable(const PixelFormat& a, const PixelFormat& b) {
    return a.table.size() == b.table.size() &&
           std::memcmp(a.table.data(), b.table.data(), a.table.size() * sizeof(RGBQUAD)) == 0;
}

std::size_t RowBytes(int width, int bpp, int alignBytes) {
    const std::size_t bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp);
    const std::size_t alignBits = static_cast<std::size_t>(alignBytes) * 8;
    return (bits + alignBits - 1) / alignBits * static_cast<std::size_t>(alignBytes);
}

bool AllocateSurface(Surface& s, int width, int height, PixelFormat format, int alignBytes,
                     bool topDown) {
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
        return false;
    }
    const std::size_t stride = RowBytes(width, format.bpp, alignBytes);
    if (stride > kMaxBitmapBytes / static_cast<std::size_t>(height)) return false;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    // 64-byte alignment keeps the row loops on whole vector loads.
    void* mem = std::aligned_alloc(64, (bytes + 63) / 64 * 64);
    if (!mem) return false;
    std::memset(mem, 0, bytes);
    s.storage = std::unique_ptr<BYTE[], void (*)(void*)>(static_cast<BYTE*>(mem), std::free);
    s.base = static_cast<BYTE*>(mem);
    s.format = std::move(format);
    s.width = width;
    s.height = height;
    s.stride = stride;
    if (topDown) {
        s.pitch = static_cast<std::ptrdiff_t>(stride);
        s.row0 = s.base;
    } else {
        s.pitch = -static_cast<std::ptrdiff_t>(stride);
        s.row0 = s.base + bytes - stride;
    }
    return true;
}

std::uint32_t GetRaw(const Surface& s, int x, int y) {
    const BYTE* row = s.Row(y);
    switch (s.format.bpp) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4:
            return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
        case 8:
            return row[x];
        case 16: {
            std::uint16_t v;
            std::memcpy(&v, row + 2 * static_cast<std::size_t>(x), 2);
            return v;
        }
        case 24: {
            const BYTE* p = row + 3 * static_cast<std::size_t>(x);
            return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
        }
        default: {
            std::uint32_t v;
            std::memcpy(&v, row + 4 * static_cast<std::size_t>(x), 4);
            return v;
        }
    }
}

void PutRaw(const Surface& s, int x, int y, std::uint32_t raw) {
    BYTE* row = s.Row(y);
    switch (s.format.bpp) {
        case 1: {
            const int shift = 7 - (x & 7);
            BYTE& b = row[x >> 3];
            b = static_cast<BYTE>((b & ~(1u << shift)) | ((raw & 1u) << shift));
            break;
        }
        case 4: {
            const int shift = (x & 1) ? 0 : 4;
            BYTE& b = row[x >> 1];
            b = static_cast<BYTE>((b & ~(0xFu << shift)) | ((raw & 0xFu) << shift));
            break;
        }
        case 8:
            row[x] = static_cast<BYTE>(raw);
            break;
        case 16: {
            const std::uint16_t v = static_cast<std::uint16_t>(raw);
            std::memcpy(row + 2 * static_cast<std::size_t>(x), &v, 2);
            break;
        }
        case 24: {
            BYTE* p = row + 3 * static_cast<std::size_t>(x);
            p[0] = static_cast<BYTE>(raw);
            p[1] = static_cast<BYTE>(raw >> 8);
            p[2] = static_cast<BYTE>(raw >> 16);
            break;
        }
        default:
            std::memcpy(row + 4 * static_cast<std::size_t>(x), &raw, 4);
            break;
    }
}

namespace {
inline unsigned Expand5(unsigned v) {
    return (v << 3) | (v >> 2);
}
inline unsigned Expand6(unsigned v) {
    return (v << 2) | (v >> 4);
}
}  // namespace

COLORREF Decode(const PixelFormat& f, std::uint32_t raw) {
    switch (f.bpp) {
        case 1:
        case 4:
        case 8: {
            const std::size_t i = raw & PixelMask(f.bpp);
            return i < f.table.size() ? QuadToColour(f.table[i]) : 0;
        }
        case 16:
            if (f.rgb565) {
                return RGB(Expand5((raw >> 11) & 31), Expand6((raw >> 5) & 63), Expand5(raw & 31));
            }
            return RGB(Expand5((raw >> 10) & 31), Expand5((raw >> 5) & 31), Expand5(raw & 31));
        default:  // 24 and 32: blue in the low byte
            return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
    }
}

bool SameTable(const RGBQUAD* a, const std::vector<RGBQUAD>& b, std::size_t count) {
    if (count != b.size()) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i].rgbRed != b[i].rgbRed || a[i].rgbGreen != b[i].rgbGreen ||
            a[i].rgbBlue != b[i].rgbBlue)
            return false;
    }
    return true;
}

unsigned NearestIndex(const RGBQUAD* table, std::size_t count, COLORREF colour) {
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    // The system palette's colour cube repeats static colours. The static entries (0..9 and
    // 246..255) are searched first, so that one colour always gets one index, white stays 255
    // and a mask's bits keep meaning "all ones" when ANDed with an index.
    const bool system = SameTable(table, SystemTable(8), count);
    auto indexAt = [&](std::size_t k) -> std::size_t {
        if (!system) return k;
        if (k < 10) return k;
        if (k < 20) return 236 + k;  // 246..255
        return k - 10;               // 10..245
    };
    unsigned best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = indexAt(k);
        const int dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<unsigned>(i);
            if (d == 0) break;
        }
    }
    return best;
}

std::uint32_t Encode(const PixelFormat& f, COLORREF c) {
    const std::uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    switch (f.bpp) {
        case 1:
        case 4:
        case 8:
            return NearestIndex(f.table.data(), f.table.size(), c);
        case 16:
            if (f.rgb565) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
            return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        default:
            return (r << 16) | (g << 8) | b;
    }
}

std::uint32_t EncodeColour(const PixelFormat& f, COLORREF colour) {
    if (!IsDibIndex(colour)) return Encode(f, colour);
    const std::uint32_t index = colour & 0xFFFFu;
    return f.Indexed() && index < f.table.size() ? index : 0u;
}

const std::vector<RGBQUAD>& SystemTable(int bpp) {
    static const std::vector<RGBQUAD> mono = {ColourToQuad(RGB(0, 0, 0)),
                                              ColourToQuad(RGB(255, 255, 255))};
    // The 16 standard colours: dark ones, light grey, then their bright forms.
    static const std::vector<RGBQUAD> sixteen = [] {
        const COLORREF c[16] = {
            RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
            RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
            RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
            RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
        std::vector<RGBQUAD> t;
        for (COLORREF x : c) t.push_back(ColourToQuad(x));
        return t;
    }();
    // 20 static colours at 0..9 and 246..255 (so that inverting an index inverts the colour),
    // a 6x6x6 cube at 10..225 and 20 grey steps at 226..245.
    static const std::vector<RGBQUAD> full = [] {
        const COLORREF low[10] = {RGB(0, 0, 0),      RGB(128, 0, 0),     RGB(0, 128, 0),
                                  RGB(128, 128, 0),  RGB(0, 0, 128),     RGB(128, 0, 128),
                                  RGB(0, 128, 128),  RGB(192, 192, 192), RGB(192, 220, 192),
                                  RGB(166, 202, 240)};
        const COLORREF high[10] = {RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128),
                                   RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
                                   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),
                                   RGB(255, 255, 255)};
        std::vector<RGBQUAD> t;
        for (COLORREF x : low) t.push_back(ColourToQuad(x));
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) t.push_back(ColourToQuad(RGB(r * 51, g * 51, b * 51)));
        for (int i = 1; i <= 20; ++i) {
            const int v = i * 255 / 21;
            t.push_back(ColourToQuad(RGB(v, v, v)));
        }
        for (COLORREF x : high) t.push_back(ColourToQuad(x));
        return t;
    }();
    if (bpp == 1) return mono;
    if (bpp == 4) return sixteen;
    return full;
}

PixelFormat DisplayFormat(int bpp) {
    PixelFormat f;
    f.bpp = bpp;
    f.rgb565 = bpp == 16;
    f.monoDdb = bpp == 1;
    if (bpp <= 8) f.table = SystemTable(bpp);
    return f;
}

}  // namespace platform::gdi
