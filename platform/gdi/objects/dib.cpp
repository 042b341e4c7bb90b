#include <platform/gdi/objects/dib.h>
#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/gdi/raster/internal/raster.h>

#include <algorithm>
#include <cstring>

using namespace platform::gdi;

namespace {

constexpr DWORD k565[3] = {0xF800, 0x07E0, 0x001F};
constexpr DWORD k555[3] = {0x7C00, 0x03E0, 0x001F};
constexpr DWORD k888[3] = {0xFF0000, 0xFF00, 0xFF};

}  // namespace

namespace platform::gdi {

const DWORD* BitfieldsOf(const PixelFormat& format) {
    if (format.bpp == 32) return k888;
    if (format.bpp == 16) return format.rgb565 ? k565 : k555;
    return nullptr;
}

}  // namespace platform::gdi

namespace {

struct DibLayout {
    PixelFormat format;
    int width = 0;
    int height = 0;  // rows, positive
    bool topDown = false;
    DWORD masks[3] = {0, 0, 0};
    std::size_t stride = 0;
};

// How ParseLayout reads a BITMAPINFO.
struct ParseOptions {
    bool withTable = true;      // read its colour table
    bool defaultMasks = false;  // BI_BITFIELDS with zero masks: the depth's usual masks
};

// The entries of a colour table that biClrUsed asks for: all 2^bpp for 0, else no more.
std::size_t TableEntries(const BITMAPINFOHEADER& h) {
    const std::size_t full = std::size_t{1} << h.biBitCount;
    return h.biClrUsed ? std::min<std::size_t>(h.biClrUsed, full) : full;
}

// Reads the format a BITMAPINFO describes. biPlanes is not looked at: the original accepts 0
// to 64 there alike.
bool ParseLayout(const BITMAPINFO* info, UINT usage, const DcObject* dc, ParseOptions options,
                 DibLayout& out) {
    if (!info) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == INT32_MIN || h.biWidth > kMaxBitmapSide) {
        return false;
    }
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    out.format = PixelFormat{};
    out.format.bpp = bpp;
    out.width = h.biWidth;
    out.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (out.height > kMaxBitmapSide) return false;
    out.topDown = h.biHeight < 0;
    const BYTE* after = reinterpret_cast<const BYTE*>(info) + h.biSize;
    if (h.biCompression == BI_BITFIELDS) {
        if (bpp != 16 && bpp != 32) return false;
        const BYTE* maskAt = h.biSize >= 52 ? reinterpret_cast<const BYTE*>(info) + 40 : after;
        std::memcpy(out.masks, maskAt, sizeof out.masks);
        if (options.defaultMasks &&
            std::all_of(out.masks, out.masks + 3, [](DWORD m) { return m == 0; })) {
            std::memcpy(out.masks, bpp == 16 ? k565 : k888, sizeof out.masks);
        }
        if (bpp == 16 && std::equal(out.masks, out.masks + 3, k565)) {
            out.format.rgb565 = true;
        } else if (!(bpp == 16 && std::equal(out.masks, out.masks + 3, k555)) &&
                   !(bpp == 32 && std::equal(out.masks, out.masks + 3, k888))) {
            return false;
        }
        if (h.biSize < 52) after += sizeof out.masks;
    } else if (h.biCompression != BI_RGB) {
        return false;
    }
    out.stride = RowBytes(out.width, bpp, 4);
    if (bpp <= 8 && options.withTable) {
        const std::size_t n = TableEntries(h);
        out.format.table.assign(n, RGBQUAD{0, 0, 0, 0});
        if (usage == DIB_PAL_COLORS) {
            const auto* pal = dc ? Find<PaletteObject>(dc->palette, OBJ_PAL) : nullptr;
            if (!pal || pal->entries.empty()) return false;
            for (std::size_t i = 0; i < n; ++i) {
                WORD index;
                std::memcpy(&index, after + 2 * i, 2);
                const PALETTEENTRY& e = pal->entries[index < pal->entries.size() ? index : 0];
                out.format.table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
            }
        } else if (usage == DIB_RGB_COLORS) {
            std::memcpy(out.format.table.data(), after, n * sizeof(RGBQUAD));
            for (auto& q : out.format.table) q.rgbReserved = 0;
        } else {
            return false;
        }
    }
    return true;
}

// A surface over memory the caller owns.
Surface View(const DibLayout& l, const void* bits) {
    Surface s;
    s.format = l.format;
    s.width = l.width;
    s.height = l.height;
    s.stride = l.stride;
    s.base = static_cast<BYTE*>(const_cast<void*>(bits));
    if (l.topDown) {
        s.pitch = static_cast<std::ptrdiff_t>(l.stride);
        s.row0 = s.base;
    } else {
        s.pitch = -static_cast<std::ptrdiff_t>(l.stride);
        s.row0 = s.base + l.stride * static_cast<std::size_t>(l.height - 1);
    }
    return s;
}

// Colour table GetDIBits reports for a depth of 8 bits or fewer (a section's own may be shorter
// than 2^bpp).
std::vector<RGBQUAD> TableFor(const DcObject& dc, const BitmapObject& b, int bpp) {
    if (b.dib && b.surface.format.bpp == bpp) return b.surface.format.table;
    const auto* pal = Find<PaletteObject>(dc.palette, OBJ_PAL);
    const HGDIOBJ defaultPalette = StockObjectLocked(DEFAULT_PALETTE);
    std::vector<RGBQUAD> table(std::size_t{1} << bpp, RGBQUAD{0, 0, 0, 0});
    if (pal && dc.palette != defaultPalette) {
        for (std::size_t i = 0; i < table.size() && i < pal->entries.size(); ++i) {
            const PALETTEENTRY& e = pal->entries[i];
            table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        }
        return table;
    }
    return SystemTable(bpp);
}

// Copies pixels of the rows [0, rows) between two surfaces of one width through the colour.
void ConvertRows(const Surface& from, int fromRow, const Surface& to, int toRow, int width) {
    const PixelFormat& ff = from.format;
    const PixelFormat& tf = to.format;
    std::vector<std::uint32_t> lut;
    if (ff.Indexed()) {
        lut.resize(std::size_t{1} << ff.bpp);
        for (std::size_t i = 0; i < lut.size(); ++i) {
            lut[i] = Encode(tf, Decode(ff, static_cast<std::uint32_t>(i)));
        }
    }
    const bool same = SameFormat(ff, tf);
    for (int x = 0; x < width; ++x) {
        const std::uint32_t raw = GetRaw(from, x, fromRow);
        PutRaw(to, x, toRow, same ? raw : (!lut.empty() ? lut[raw] : Encode(tf, Decode(ff, raw))));
    }
}

}  // namespace

namespace platform::gdi {

HBITMAP NewDibLocked(const BITMAPINFOHEADER& header, PixelFormat format, const DWORD masks[3]) {
    auto b = std::make_unique<BitmapObject>();
    const int width = header.biWidth;
    const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (!AllocateSurface(b->surface, width, height, std::move(format), 4, header.biHeight < 0)) {
        return nullptr;
    }
    b->dib = true;
    b->dibHeader = header;
    b->dibHeader.biSize = sizeof(BITMAPINFOHEADER);
    std::memcpy(b->bitfields, masks, sizeof b->bitfields);
    return static_cast<HBITMAP>(AddObject(std::move(b)));
}

}  // namespace platform::gdi

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
    if (bits) *bits = nullptr;
    if (section) return nullptr;
    std::lock_guard lock(GdiLock());
    const DcObject* dc = hdc ? FindDc(hdc) : nullptr;
    if (hdc && !dc) return nullptr;
    DibLayout l;
    if (!ParseLayout(info, usage, dc, {}, l)) return nullptr;
    BITMAPINFOHEADER header = info->bmiHeader;
    header.biSizeImage = 0;
    HBITMAP h = NewDibLocked(header, std::move(l.format), l.masks);
    if (h && bits) *bits = Find<BitmapObject>(h, OBJ_BITMAP)->surface.base;
    return h;
}

namespace {

// The scan lines [first, last) of a GetDIBits or SetDIBits call. Scan lines are the bitmap's,
// counted from its bottom whichever row order the caller's layout has; only lines inside both
// the bitmap and the layout count.
struct ScanBand {
    long long first = 0, last = 0;
    int Lines() const { return static_cast<int>(last - first); }
};
ScanBand BandOf(UINT start, UINT count, const DibLayout& l, const Surface& bitmap) {
    const long long top = std::min(l.height, bitmap.height);
    return ScanBand{start, std::min<long long>(static_cast<long long>(start) + count, top)};
}

// The caller's buffer holds the band alone, in its layout's row order: a bottom-up layout starts
// with the band's lowest line, a top-down one with its highest. A view of it with rows in
// memory order, and the memory row of a scan line.
Surface BandView(const DibLayout& l, const ScanBand& band, const void* bits) {
    DibLayout part = l;
    part.height = band.Lines();
    part.topDown = true;
    return View(part, bits);
}
int BandRow(const DibLayout& l, const ScanBand& band, long long scan) {
    return static_cast<int>(l.topDown ? band.last - 1 - scan : scan - band.first);
}
int BitmapRow(const Surface& bitmap, long long scan) {
    return static_cast<int>(bitmap.height - 1 - scan);
}

// Where a BITMAPINFO keeps its three masks.
BYTE* MasksOf(BITMAPINFO* info) {
    const DWORD size = info->bmiHeader.biSize;
    return reinterpret_cast<BYTE*>(info) + (size >= 52 ? 40 : size);
}

}  // namespace

int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT count, LPVOID bits, LPBITMAPINFO info,
              UINT usage) {
    std::lock_guard lock(GdiLock());
    const DcObject* dc = FindDc(hdc);
    const BitmapObject* b = Find<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!dc || !b || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    const Surface& s = b->surface;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits && h.biBitCount == 0) {
        h.biWidth = s.width;
        h.biHeight = s.height;  // positive for a top-down section too, as on the original
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(s.format.bpp);
        h.biSizeImage = static_cast<DWORD>(RowBytes(s.width, s.format.bpp, 4) * s.height);
        h.biClrUsed = 0;
        // As the original, 16 and 32 bits are described by their masks, in the caller's room
        // for the colour table (or in a version 4 or 5 header).
        const DWORD* masks = BitfieldsOf(s.format);
        h.biCompression = masks ? BI_BITFIELDS : BI_RGB;
        if (masks) std::memcpy(MasksOf(info), masks, sizeof k888);
        return s.height;
    }
    DibLayout l;
    if (!ParseLayout(info, usage, dc, {.withTable = false, .defaultMasks = true}, l)) return 0;
    h.biSizeImage = static_cast<DWORD>(l.stride * static_cast<std::size_t>(l.height));
    h.biClrUsed = 0;
    if (h.biCompression == BI_BITFIELDS) std::memcpy(MasksOf(info), l.masks, sizeof l.masks);
    if (l.format.bpp <= 8) {
        l.format.table = TableFor(*dc, *b, l.format.bpp);
        // A section with a shorter table than its depth holds reports just those entries.
        const std::size_t full = std::size_t{1} << l.format.bpp;
        if (l.format.table.size() < full) h.biClrUsed = static_cast<DWORD>(l.format.table.size());
        if (usage == DIB_RGB_COLORS) {
            std::memcpy(info->bmiColors, l.format.table.data(),
                        l.format.table.size() * sizeof(RGBQUAD));
        }
    }
    // No lines asked for: the header and table alone, which succeeds.
    if (!bits || count == 0) return s.height;
    if (usage != DIB_RGB_COLORS) return 0;

    const ScanBand band = BandOf(start, count, l, s);
    if (band.first >= band.last) return 0;
    const Surface out = BandView(l, band, bits);
    const int width = std::min(l.width, s.width);
    for (long long scan = band.first; scan < band.last; ++scan) {
        const int row = BandRow(l, band, scan);
        std::memset(out.Row(row), 0, l.stride);
        ConvertRows(s, BitmapRow(s, scan), out, row, width);
    }
    return band.Lines();
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT count, const void* bits,
              const BITMAPINFO* info, UINT usage) {
    std::lock_guard lock(GdiLock());
    const DcObject* dc = hdc ? FindDc(hdc) : nullptr;
    BitmapObject* b = Find<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!b || !bits) return 0;
    DibLayout l;
    if (!ParseLayout(info, usage, dc, {}, l)) return 0;
    const Surface& s = b->surface;
    const ScanBand band = BandOf(start, count, l, s);
    if (band.first >= band.last) return 0;
    const Surface in = BandView(l, band, bits);
    const int width = std::min(l.width, s.width);
    for (long long scan = band.first; scan < band.last; ++scan) {
        ConvertRows(in, BandRow(l, band, scan), s, BitmapRow(s, scan), width);
    }
    if (band.Lines() > 0) s.drawn.Add(0, 0, s.width, s.height);
    return band.Lines();
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(hdc);
    if (!dc || !bits) return 0;
    DibLayout l;
    if (!ParseLayout(info, usage, dc, {}, l)) return 0;
    // The original draws no mirrored part of a top-down image.
    if (l.topDown && (srcWidth < 0 || srcHeight < 0)) return 0;
    const Surface src = View(l, bits);
    // srcY counts from the bottom of the image in either row order: the rows from the top
    // that scan lines [srcY, srcY + srcHeight) are, or, mirrored, [srcY + srcHeight + 1, srcY].
    const long long rows = l.height;
    const long long top = srcHeight >= 0 ? rows - srcY - srcHeight : rows - 2 - srcY - srcHeight;
    if (!TransferFromSurfaceLocked(hdc, {x, width}, {y, height}, src, {srcX, srcWidth},
                                   {top, srcHeight}, static_cast<BYTE>(rop >> 16))) {
        return 0;
    }
    return srcHeight < 0 ? -srcHeight : srcHeight;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colours) {
    std::lock_guard lock(GdiLock());
    const DcObject* dc = FindDc(hdc);
    const BitmapObject* b = dc ? DcBitmap(*dc) : nullptr;
    if (!b || !b->dib || !b->surface.format.Indexed() || !colours) return 0;
    const auto& table = b->surface.format.table;
    if (start >= table.size()) return 0;
    const std::size_t n = std::min<std::size_t>(count, table.size() - start);
    std::copy_n(table.begin() + start, n, colours);
    return static_cast<UINT>(n);
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colours) {
    std::lock_guard lock(GdiLock());
    const DcObject* dc = FindDc(hdc);
    BitmapObject* b = dc ? DcBitmap(*dc) : nullptr;
    if (!b || !b->dib || !b->surface.format.Indexed() || !colours) return 0;
    auto& table = b->surface.format.table;
    if (start >= table.size()) return 0;
    const std::size_t n = std::min<std::size_t>(count, table.size() - start);
    for (std::size_t i = 0; i < n; ++i) {
        table[start + i] = colours[i];
        table[start + i].rgbReserved = 0;
    }
    return static_cast<UINT>(n);
}
