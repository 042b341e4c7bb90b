// The entry points of the raster engine: handles, colours and geometry become a RasterJob, or,
// for the common unscaled transfers, go straight to the fast engine.
#include <algorithm>

#include <platform/gdi/objects/brush.h>
#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/gdi/raster/blit.h>
#include <platform/gdi/raster/internal/raster.h>
#include <platform/gdi/raster/stretch.h>
#include <platform/gdi/raster/transparent.h>

using namespace platform::gdi;

namespace platform::gdi {

// Fills `job.pattern` from the context's brush; false for a null brush (nothing to paint).
bool PatternFor(const DcObject& dc, const PixelFormat& dst, std::uint32_t& pattern) {
    const auto* brush = Find<BrushObject>(dc.brush, OBJ_BRUSH);
    if (!brush || brush->style != BS_SOLID) return false;
    pattern = EncodeColour(dst, ResolveColour(dc, brush->colour));
    return true;
}

// Normalises one side: the covered span and whether it runs backwards.
static void Normalise(Extent e, long long& start, long long& length, bool& backwards) {
    backwards = e.size < 0;
    length = backwards ? -e.size : e.size;
    start = backwards ? e.pos + e.size + 1 : e.pos;
}

namespace {

// Notes on a watched destination the part of the span [x0, x0 + xn) x [y0, y0 + yn) (bitmap
// coordinates) that lies in the area the call may draw.
void NoteWritten(const Surface& dst, const RECT& area, long long x0, long long xn, long long y0,
                 long long yn) {
    if (!dst.drawn.watched) return;
    dst.drawn.Add(std::max<long long>(x0, area.left), std::max<long long>(y0, area.top),
                  std::min<long long>(x0 + xn, area.right),
                  std::min<long long>(y0 + yn, area.bottom));
}

struct SourceSide {
    const Surface* surface = nullptr;
    POINT origin{0, 0};
    COLORREF bkColour = RGB(255, 255, 255);
    COLORREF keyColour = 0;
};

BOOL Draw(HDC hdst, Extent dx, Extent dy, const SourceSide* src, Extent sx, Extent sy, BYTE rop,
          bool keyed, bool forceNearest) {
    DcObject* dst = FindDc(hdst);
    if (!dst) return FALSE;
    BitmapObject* dstBitmap = DcBitmap(*dst);
    if (!dstBitmap) return FALSE;
    if (dx.size == 0 || dy.size == 0) return TRUE;

    RasterJob job;
    job.dst = &dstBitmap->surface;
    job.rop = rop;
    job.area = DrawableRect(*dst, *job.dst);
    const PixelFormat& df = job.dst->format;
    if (RopUsesPattern(rop) && !PatternFor(*dst, df, job.pattern)) return TRUE;

    bool mirrorX = false, mirrorY = false;
    Normalise({dx.pos + dst->origin.x, dx.size}, job.x.d0, job.x.dn, mirrorX);
    Normalise({dy.pos + dst->origin.y, dy.size}, job.y.d0, job.y.dn, mirrorY);

    if (RopUsesSource(rop) || keyed) {
        if (!src) return FALSE;
        if (sx.size == 0 || sy.size == 0) return TRUE;
        job.src = src->surface;
        bool backX = false, backY = false;
        Normalise({sx.pos + src->origin.x, sx.size}, job.x.s0, job.x.sn, backX);
        Normalise({sy.pos + src->origin.y, sy.size}, job.y.s0, job.y.sn, backY);
        job.x.mirror = mirrorX != backX;
        job.y.mirror = mirrorY != backY;
        // Only the source bitmap bounds what is read: its context's clip plays no part, as on
        // the original.
        job.x.limit = job.src->width;
        job.y.limit = job.src->height;
        const int mode = forceNearest ? COLORONCOLOR : dst->stretchMode;
        const Combine combine = mode == BLACKONWHITE   ? Combine::kAnd
                                : mode == WHITEONBLACK ? Combine::kOr
                                                       : Combine::kNearest;
        job.x.combine = job.y.combine = combine;
        job.conv =
            MakeConverter(job.src->format, df, src->bkColour, ResolveColour(*dst, dst->textColour),
                          ResolveColour(*dst, dst->bkColour));
        if (keyed) {
            // Compared in the source's format: an indexed source's key is the table entry
            // nearest the key colour, the entry a colour-to-monochrome copy with the key as
            // background marks, so that both transparent paths leave out the same pixels.
            job.keyed = true;
            job.key = EncodeColour(job.src->format, src->keyColour);
        }
    }
    NoteWritten(*job.dst, job.area, job.x.d0, job.x.dn, job.y.d0, job.y.dn);
    Run(job);
    return TRUE;
}

}  // namespace

BOOL TransferLocked(HDC hdst, Extent dx, Extent dy, HDC hsrc, Extent sx, Extent sy, BYTE rop,
                    bool keyed, COLORREF key, bool forceNearest) {
    SourceSide side;
    const SourceSide* source = nullptr;
    if (RopUsesSource(rop) || keyed) {
        DcObject* src = FindDc(hsrc);
        if (!src) return FALSE;
        BitmapObject* srcBitmap = DcBitmap(*src);
        if (!srcBitmap) return FALSE;
        side.surface = &srcBitmap->surface;
        side.origin = src->origin;
        side.bkColour = ResolveColour(*src, src->bkColour);
        side.keyColour = ResolveColour(*src, key);
        source = &side;
    }
    return Draw(hdst, dx, dy, source, sx, sy, rop, keyed, forceNearest);
}

BOOL TransferFromSurfaceLocked(HDC hdst, Extent dx, Extent dy, const Surface& src, Extent sx,
                               Extent sy, BYTE rop) {
    SourceSide side;
    side.surface = &src;
    return Draw(hdst, dx, dy, &side, sx, sy, rop, false, false);
}

}  // namespace platform::gdi

namespace {

// An axis that runs backwards on both sides is drawn forwards, over the spans [pos + size, pos)
// of each side: one pixel before the span [pos + size + 1, pos] that a side running backwards
// alone covers. So the original draws it.
void Unmirror(Extent& d, Extent& s) {
    if (d.size < 0 && s.size < 0) {
        d = {d.pos + d.size, -d.size};
        s = {s.pos + s.size, -s.size};
    }
}

// The unscaled transfers of BitBlt, and of StretchBlt and TransparentBlt at the same size: drawn
// from the call where the fast engine can (one lock, the handles looked up once), else through a
// job.
inline BOOL TransferUnscaled(HDC dst, int x, int y, int width, int height, HDC src, int srcX,
                             int srcY, BYTE rop, const COLORREF* key) {
    const DcObject* dstDc = FindDc(dst);
    const DcObject* srcDc = FindDc(src);
    BitmapObject* dstBitmap = dstDc ? DcBitmap(*dstDc) : nullptr;
    const BitmapObject* srcBitmap = srcDc ? DcBitmap(*srcDc) : nullptr;
    if (dstBitmap && srcBitmap &&
        DrawUnscaled(*dstDc, dstBitmap->surface, *srcDc, srcBitmap->surface, x, y, width, height,
                     srcX, srcY, rop, key)) {
        if (dstBitmap->surface.drawn.watched) {
            NoteWritten(dstBitmap->surface, DrawableRect(*dstDc, dstBitmap->surface),
                        static_cast<long long>(x) + dstDc->origin.x, width,
                        static_cast<long long>(y) + dstDc->origin.y, height);
        }
        return TRUE;
    }
    return TransferLocked(dst, {x, width}, {y, height}, src, {srcX, width}, {srcY, height}, rop,
                          key != nullptr, key ? *key : 0, true);
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    const BYTE code = static_cast<BYTE>(rop >> 16);
    std::lock_guard lock(GdiLock());
    if (width > 0 && height > 0) {
        if (!RopUsesSource(code)) {
            return TransferLocked(dst, {x, width}, {y, height}, src, {srcX, width}, {srcY, height},
                                  code, false, 0, true);
        }
        return TransferUnscaled(dst, x, y, width, height, src, srcX, srcY, code, nullptr);
    }
    if (width == 0 || height == 0) return FindDc(dst) ? TRUE : FALSE;
    // A negative size runs backwards on both sides at once.
    Extent dx{x, width}, dy{y, height}, sx{srcX, width}, sy{srcY, height};
    Unmirror(dx, sx);
    Unmirror(dy, sy);
    return TransferLocked(dst, dx, dy, src, sx, sy, code, false, 0, true);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    const BYTE code = static_cast<BYTE>(rop >> 16);
    if (RopUsesSource(code)) return FALSE;
    std::lock_guard lock(GdiLock());
    if (width <= 0 || height <= 0) return FindDc(dc) ? TRUE : FALSE;
    return TransferLocked(dc, {x, width}, {y, height}, nullptr, {0, 1}, {0, 1}, code, false, 0,
                          true);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop) {
    const BYTE code = static_cast<BYTE>(rop >> 16);
    std::lock_guard lock(GdiLock());
    // At its own size (and the same way round) a stretch is a plain transfer, whatever the mode.
    if (width > 0 && height > 0 && width == srcWidth && height == srcHeight &&
        RopUsesSource(code)) {
        return TransferUnscaled(dst, x, y, width, height, src, srcX, srcY, code, nullptr);
    }
    Extent dx{x, width}, dy{y, height}, sx{srcX, srcWidth}, sy{srcY, srcHeight};
    Unmirror(dx, sx);
    Unmirror(dy, sy);
    return TransferLocked(dst, dx, dy, src, sx, sy, code, false, 0, false);
}

BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                    int srcWidth, int srcHeight, UINT transparent) {
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return FALSE;
    std::lock_guard lock(GdiLock());
    if (width == srcWidth && height == srcHeight) {
        const COLORREF key = transparent;
        return TransferUnscaled(dst, x, y, width, height, src, srcX, srcY, 0xCC, &key);
    }
    return TransferLocked(dst, {x, width}, {y, height}, src, {srcX, srcWidth}, {srcY, srcHeight},
                          0xCC, true, transparent, true);
}

BOOL GdiTransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                       int srcWidth, int srcHeight, UINT transparent) {
    return TransparentBlt(dst, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight,
                          transparent);
}
