#pragma once
// The pieces of the fast engine that its planner (fast_plan.cpp), its row plans
// (raster_fast.cpp), the stretched copies (fast_stretch.cpp) and the converting pipeline
// (fast_general.cpp) share. Internal.
#include <platform/gdi/raster/internal/pixel_kernels.h>
#include <platform/gdi/raster/internal/raster.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::gdi::fast {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

// What a blit touches of its destination: pixels [x0, x1) of rows [y0, y1), as nbytes bytes of
// each row from `first + y * pitch`. With 1- and 4-bit pixels the first and last of those bytes
// may be covered in part: their masks tell which bits.
struct DstRows {
    long long x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    std::size_t n = 0;  // pixels per row
    int bpp = 32;
    int phase = 0;  // bits of the first byte before pixel x0
    std::size_t nbytes = 0;
    u8 firstMask = 0xFF, lastMask = 0xFF;
    u8* first = nullptr;
    std::ptrdiff_t pitch = 0;

    u8* Row(long long y) const { return first + static_cast<std::ptrdiff_t>(y) * pitch; }
    bool WholeBytes() const { return firstMask == 0xFF && lastMask == 0xFF; }
};

// The destination rows of pixels [x0, x1) x [y0, y1) of a bitmap; the range is not empty.
inline DstRows RowsOf(const Surface& dst, long long x0, long long x1, long long y0, long long y1) {
    DstRows rows;
    rows.x0 = x0, rows.x1 = x1, rows.y0 = y0, rows.y1 = y1;
    const int bpp = dst.format.bpp;
    rows.bpp = bpp;
    rows.n = static_cast<std::size_t>(x1 - x0);
    const long long firstBit = x0 * bpp;
    rows.first = dst.row0 + static_cast<std::size_t>(firstBit >> 3);
    rows.pitch = dst.pitch;
    if (bpp >= 8) {
        rows.nbytes = rows.n * static_cast<std::size_t>(bpp / 8);
        return rows;
    }
    rows.phase = static_cast<int>(firstBit & 7);
    rows.nbytes = (static_cast<std::size_t>(rows.phase) + rows.n * bpp + 7) / 8;
    rows.firstMask = static_cast<u8>(0xFFu >> rows.phase);
    const int endBits = static_cast<int>((rows.phase + rows.n * bpp) & 7);
    rows.lastMask = endBits ? static_cast<u8>(0xFFu << (8 - endBits)) : u8{0xFF};
    return rows;
}

// The kernel of a raster operation, and the operation reduced to it.
SpanOp SpanOpOf(BYTE rop);

// One row: the span kernel over the whole bytes and the truth table on partly covered edge bytes.
void RopRow(const DstRows& rows, const PixelKernels::Span span, u8* d, const u8* s, const u8* p,
            BYTE rop);

// Row buffers kept between calls on each thread, so that small blits allocate nothing; large
// ones are given back when the blit ends (BufferLease).
struct Buffers {
    static constexpr std::size_t kKeptBytes = std::size_t{1} << 18;
    using CacheEntry = std::pair<u32, u32>;

    std::vector<u32> values, scratch;
    std::vector<int> colLo, colHi, rowLo, rowHi;
    std::vector<u8> pattern, row, keep, keepMask;
    std::vector<CacheEntry> colourCache;
    // The source rows and columns of the last stretch that took one pixel each, with what they
    // were made from: a sprite stretched the same way again (every frame, wherever it lies)
    // takes them as they are.
    struct NearestMap {
        std::vector<int> source;
        std::size_t count = 0;                         // pixels mapped; 0: none
        long long offset = 0, dn = 0, s0 = 0, sn = 0;  // offset: first destination pixel less d0
        bool mirror = false;
    };
    NearestMap nearestRows, nearestCols;
    bool large = false;  // some buffer has grown past kKeptBytes since the last trim

    template <class T>
    T* Take(std::vector<T>& v, std::size_t n) {
        if (v.size() < n) {
            v.resize(n);
            if (n * sizeof(T) > kKeptBytes) large = true;
        }
        return v.data();
    }
    void TrimLarge();
};
Buffers& ThreadBuffers();
struct BufferLease {
    Buffers* b;  // null: the blit took none
    ~BufferLease() {
        if (b) b->TrimLarge();
    }
};

// The brush as `nbytes` bytes of the destination's layout.
const u8* PatternRow(const RasterJob& job, const DstRows& rows, Buffers& buf);

// What Axis::Map gives for destination pixels [first, first + count), all of which have a
// source, without a division per pixel.
void MapSpan(const Axis& a, long long first, std::size_t count, int* lo, int* hi);
// The same for an axis that takes one source pixel each (the one under the centre), giving
// only that pixel: a step and a compare a pixel.
void MapNearest(const Axis& a, long long first, std::size_t count, int* source);
// MapNearest into `map`, or what it holds where it was made for the same pixels.
const int* NearestMapOf(const Axis& a, long long first, std::size_t count, Buffers::NearestMap& map,
                        Buffers& buf);

// The source column and row of the first pixel of rows unscaled across, and down.
inline long long FirstColumn(const RasterJob& job, const DstRows& rows) {
    return job.x.s0 + (rows.x0 - job.x.d0);
}
inline long long FirstRow(const RasterJob& job, const DstRows& rows) {
    return job.y.s0 + (rows.y0 - job.y.d0);
}

// The plans' draw functions (the planner's table says which draws what). Each draws the rows
// of the job that the planner clipped, with the kernel set in use.
//
// No source: the brush through the operation's span kernel.
void DrawFill(const RasterJob& job, const DstRows& rows);

// The inline plans: unscaled, each a few instructions around one move or one kernel call, as for
// small sprites a call costs more than the pixels.
//
// SRCCOPY in one format of whole-byte pixels, also within one bitmap: each row moved as it lies.
// Eight rows and more from another bitmap go through the copy kernel instead where they are
// short (the kernel set's shortCopyBytes: it copies them without a call a row) or, up to
// kCrowdedCopyBytes long, a multiple of 4 KiB apart (it stores so as not to stall there: fewer
// rows fit in the cache sets they share; longer ones miss the cache at any pitch).
inline constexpr std::size_t kCrowdedCopyBytes = 1024;
[[gnu::always_inline]] inline void DrawMove(const RasterJob& job, const DstRows& rows) {
    // A move copes with rows of one bitmap overlapping; walking up does with the rows
    // overlapping one another.
    const long long count = rows.y1 - rows.y0, firstRow = FirstRow(job, rows);
    const bool upward = job.src == job.dst && rows.y0 > firstRow;
    const long long from = upward ? count - 1 : 0;
    const std::ptrdiff_t step = upward ? -1 : 1;
    u8* d = rows.Row(rows.y0 + from);
    const u8* s = job.src->Row(static_cast<int>(firstRow + from)) +
                  ((FirstColumn(job, rows) * rows.bpp) >> 3);
    const std::ptrdiff_t dStep = step * rows.pitch, sStep = step * job.src->pitch;
    if (count >= 8 && job.src != job.dst) {
        const PixelKernels& kernels = ActivePixelKernels();
        if (rows.nbytes <=
            ((rows.pitch & 4095) == 0 ? kCrowdedCopyBytes : kernels.shortCopyBytes)) {
            kernels.copyRows(d, dStep, s, sStep, rows.nbytes, static_cast<std::size_t>(count));
            return;
        }
    }
    // The length in a local, which the move cannot change: read from `rows` after every row, it
    // would be a load that may lie 4 KiB from the store just made, and wait for it.
    const std::size_t nbytes = rows.nbytes;
    for (long long i = 0; i < count; ++i, d += dStep, s += sStep) std::memmove(d, s, nbytes);
}
// The source byte of the first pixel, for the rectangles below: one format of whole-byte
// pixels, from another bitmap.
[[gnu::always_inline]] inline const u8* FirstSourceByte(const RasterJob& job, const DstRows& rows) {
    return job.src->Row(static_cast<int>(FirstRow(job, rows))) +
           ((FirstColumn(job, rows) * rows.bpp) >> 3);
}
// An operation without the brush through its span kernel: the XOR and AND blits of the mask
// path.
[[gnu::always_inline]] inline void DrawSpanRect(const RasterJob& job, const DstRows& rows) {
    const u8* s = FirstSourceByte(job, rows);
    // Without a pattern the kernel reads p but ignores it: any row of n bytes will do.
    ActivePixelKernels().span[SpanOpOf(job.rop)](
        rows.Row(rows.y0), rows.pitch, s, job.src->pitch, s, rows.nbytes,
        static_cast<std::size_t>(rows.y1 - rows.y0), job.rop);
}
// A keyed copy of 8, 16 or 32 bits through the keyed kernel of the depth.
[[gnu::always_inline]] inline void DrawKeyedRect(const RasterJob& job, const DstRows& rows) {
    const PixelKernels& k = ActivePixelKernels();
    const PixelKernels::Keyed keyed = rows.bpp == 32   ? k.keyed32
                                      : rows.bpp == 16 ? k.keyed16
                                                       : k.keyed8;
    keyed(rows.Row(rows.y0), rows.pitch, FirstSourceByte(job, rows), job.src->pitch, rows.n,
          static_cast<std::size_t>(rows.y1 - rows.y0), job.key);
}
// A monochrome bitmap into 32 bits, not keyed, through the operation's monochrome kernel.
[[gnu::always_inline]] inline void DrawMonoRect(const RasterJob& job, const DstRows& rows) {
    const long long firstColumn = FirstColumn(job, rows);
    ActivePixelKernels().mono32[SpanOpOf(job.rop)](
        rows.Row(rows.y0), rows.pitch,
        job.src->Row(static_cast<int>(FirstRow(job, rows))) + (firstColumn >> 3), job.src->pitch,
        static_cast<unsigned>(firstColumn & 7), rows.n, static_cast<std::size_t>(rows.y1 - rows.y0),
        job.conv.mono0, job.conv.mono1, job.pattern, job.rop);
}

// The plans drawn out of line.
//
// Source rows in the destination's format at its bit position, unscaled across, one source row
// for each destination row: each meets its source row through the operation's span kernel
// (keyed: the keyed kernel of the depth, 8, 16 or 32 bits). Within one bitmap unscaled only.
void DrawRows(const RasterJob& job, const DstRows& rows);
// Monochrome source rows into a 32-bit destination, unscaled across, one source row for each
// destination row; not keyed.
void DrawMonoRows(const RasterJob& job, const DstRows& rows);
// Stretches in the destination's own format (whole-byte pixels) that combine nothing, between
// two bitmaps and not keyed: the source pixels are gathered straight into the destination rows.
void DrawStretchedCopy(const RasterJob& job, const DstRows& rows);
// Anything: any conversion, stretching, combining of rows and columns, keyed copies of
// converted pixels.
void DrawConverted(const RasterJob& job, const DstRows& rows);

}  // namespace platform::gdi::fast
