#include <platform/gdi/objects/bitmap.h>
#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/kernel/error.h>

#include <algorithm>
#include <cstring>

using namespace platform::gdi;

namespace platform::gdi {

// A device-dependent bitmap of that format; null on bad sizes or memory shortage.
HBITMAP NewDdbLocked(int width, int height, PixelFormat format) {
    auto b = std::make_unique<BitmapObject>();
    if (!AllocateSurface(b->surface, width, height, std::move(format), 2, true)) return nullptr;
    return static_cast<HBITMAP>(AddObject(std::move(b)));
}

HBITMAP NewDibLocked(const BITMAPINFOHEADER& header, PixelFormat format, const DWORD masks[3]);

}  // namespace platform::gdi

namespace {

// The depth a bitmap of planes x bitsPerPixel gets: the formats there are, the others rounded up
// to the next one (2 to 4, 3 and 5..7 to 8, 9..15 to 16, 17..23 to 24, 25..31 to 32); 0 for
// none (0 or more than 32 bits).
UINT DdbDepth(UINT planes, UINT bitsPerPixel) {
    if (planes == 0 || planes > 32 || bitsPerPixel > 32) return 0;
    const UINT depth = planes * bitsPerPixel;
    if (depth == 0 || depth > 32) return 0;
    if (depth == 1 || depth == 4) return depth;
    if (depth <= 8) return depth == 2 ? 4 : 8;
    return (depth + 7) / 8 * 8;
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    const UINT depth = DdbDepth(planes, bitsPerPixel);
    if (depth == 0 || width <= 0 || height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(GdiLock());
    HBITMAP h = NewDdbLocked(width, height, DisplayFormat(static_cast<int>(depth)));
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (bits) {
        Surface& s = Find<BitmapObject>(h, OBJ_BITMAP)->surface;
        std::memcpy(s.base, bits, s.Bytes());
    }
    return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
    if (!bm) return nullptr;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    std::lock_guard lock(GdiLock());
    GdiState& st = State();
    PixelFormat format = DisplayFormat(st.displayBpp);
    if (hdc) {
        DcObject* dc = FindDc(hdc);
        if (!dc) return nullptr;
        const BitmapObject* selected = DcBitmap(*dc);
        if (dc->type == DcType::kMemory && selected) {
            if (selected->dib) {
                // As on the original: compatible with a DIB section means another one like it.
                BITMAPINFOHEADER header = selected->dibHeader;
                header.biWidth = width;
                header.biHeight = header.biHeight < 0 ? -height : height;
                if (width <= 0 || height <= 0) return nullptr;
                return NewDibLocked(header, selected->surface.format, selected->bitfields);
            }
            format = selected->surface.format;
        }
    }
    return NewDdbLocked(width, height, std::move(format));
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits) {
    std::lock_guard lock(GdiLock());
    const BitmapObject* b = Find<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!b) return 0;
    const Surface& s = b->surface;
    const std::size_t rowBytes = RowBytes(s.width, s.format.bpp, 2);
    if (!bits) return static_cast<LONG>(rowBytes * static_cast<std::size_t>(s.height));
    if (count <= 0) return 0;
    const std::size_t want = static_cast<std::size_t>(count);
    std::size_t done = 0;
    for (int y = 0; y < s.height && done < want; ++y) {
        const std::size_t n = std::min(rowBytes, want - done);
        std::memcpy(static_cast<BYTE*>(bits) + done, s.Row(y), n);
        done += n;
    }
    return static_cast<LONG>(done);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits) {
    std::lock_guard lock(GdiLock());
    BitmapObject* b = Find<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!b || count == 0 || !bits) return 0;
    const Surface& s = b->surface;
    const std::size_t rowBytes = RowBytes(s.width, s.format.bpp, 2);
    std::size_t done = 0;
    for (int y = 0; y < s.height && done < count; ++y) {
        const std::size_t n = std::min<std::size_t>(rowBytes, count - done);
        std::memcpy(s.Row(y), static_cast<const BYTE*>(bits) + done, n);
        done += n;
    }
    s.drawn.Add(0, 0, s.width, s.height);
    return static_cast<LONG>(done);
}
