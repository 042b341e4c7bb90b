// Unscaled transfers drawn straight from the call: the sprite copies, the XOR and AND blits of
// the mask path and same-size keyed copies make up most of a game's drawing, and for small
// sprites the set-up of a RasterJob would cost more than the pixels.
#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/gdi/raster/internal/fast_engine.h>

#include <algorithm>
#include <cstring>

namespace platform::gdi {

bool DrawUnscaled(const DcObject& dstDc, const Surface& dst, const DcObject& srcDc,
                  const Surface& src, int x, int y, int w, int h, int sx, int sy, BYTE rop,
                  const COLORREF* key) {
    if (RopUsesPattern(rop) || !FastEngineSelected()) return false;
    const PixelFormat &df = dst.format, &sf = src.format;
    // Rows used where they lie: one format of whole-byte pixels (keyed: of 8, 16 or 32 bits).
    // Or a monochrome bitmap expanded into 32 bits.
    const bool sameDirectFormat =
        df.bpp == sf.bpp && df.bpp >= 16 && (df.bpp != 16 || df.rgb565 == sf.rgb565);
    const bool inPlace = df.bpp >= 8 && (!key || df.bpp != 24) &&
                         (sameDirectFormat || (df.bpp == 8 && SameFormat(sf, df)));
    const bool mono = !inPlace && !key && sf.monoDdb && df.bpp == 32;
    if (!inPlace && !mono) return false;
    const bool sameBitmap = &src == &dst;
    if (sameBitmap && (rop != 0xCC || key)) return false;

    // Destination pixel (X, Y) takes source pixel (X - dx + sx, Y - dy + sy), which must lie in
    // the source bitmap; only the destination's drawable area is drawn.
    const RECT area = DrawableRect(dstDc, dst);
    const long long dx0 = static_cast<long long>(x) + dstDc.origin.x;
    const long long dy0 = static_cast<long long>(y) + dstDc.origin.y;
    const long long sx0 = static_cast<long long>(sx) + srcDc.origin.x;
    const long long sy0 = static_cast<long long>(sy) + srcDc.origin.y;
    const long long x0 = std::max({dx0, static_cast<long long>(area.left), dx0 - sx0});
    const long long x1 =
        std::min({dx0 + w, static_cast<long long>(area.right), dx0 - sx0 + src.width});
    const long long y0 = std::max({dy0, static_cast<long long>(area.top), dy0 - sy0});
    const long long y1 =
        std::min({dy0 + h, static_cast<long long>(area.bottom), dy0 - sy0 + src.height});
    if (x0 >= x1 || y0 >= y1) return true;
    const long long firstColumn = x0 - dx0 + sx0, firstRow = y0 - dy0 + sy0;

    if (inPlace && !key && rop == 0xCC) {
        // The sprite copy: each row moved as it lies (a move copes with rows of one bitmap
        // overlapping; walking up does with the rows overlapping one another).
        const int bytesPerPixel = df.bpp / 8;
        const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * bytesPerPixel;
        const bool upward = sameBitmap && y0 > firstRow;
        const long long count = y1 - y0, from = upward ? count - 1 : 0;
        const std::ptrdiff_t step = upward ? -1 : 1;
        BYTE* d = dst.Row(static_cast<int>(y0 + from)) + x0 * bytesPerPixel;
        const BYTE* sRow = src.Row(static_cast<int>(firstRow + from)) + firstColumn * bytesPerPixel;
        const std::ptrdiff_t dStep = step * dst.pitch, sStep = step * src.pitch;
        for (long long i = 0; i < count; ++i, d += dStep, sRow += sStep)
            std::memmove(d, sRow, bytes);
        return true;
    }

    const fast::DstRows rows = fast::RowsOf(dst, x0, x1, y0, y1);
    fast::SourceRows srcRows;
    srcRows.first = src.row0 + static_cast<std::size_t>((firstColumn * sf.bpp) >> 3);
    srcRows.pitch = src.pitch;
    srcRows.unityStart = firstRow;
    srcRows.y0 = y0;
    fast::RowOp op;
    op.rop = rop;
    op.sameBitmap = sameBitmap;
    const PixelKernels& kernels = ActivePixelKernels();
    if (inPlace) {
        if (key) {
            op.keyed = true;
            op.key = EncodeColour(sf, ResolveColour(srcDc, *key));
        }
        fast::CopyRows(op, rows, srcRows, kernels);
    } else {
        op.mono0 = EncodeColour(df, ResolveColour(dstDc, dstDc.textColour));
        op.mono1 = EncodeColour(df, ResolveColour(dstDc, dstDc.bkColour));
        fast::ExpandMonoRows(op, rows, srcRows, static_cast<unsigned>(firstColumn & 7), kernels);
    }
    return true;
}

}  // namespace platform::gdi
