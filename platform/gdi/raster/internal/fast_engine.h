#pragma once
// The pieces of the fast engine that its plan (raster_fast.cpp), the unscaled blits drawn from
// the call (raster_direct.cpp), the stretched copies (fast_stretch.cpp) and the converting
// pipeline (fast_general.cpp) share. Internal.
#include <platform/gdi/raster/internal/pixel_kernels.h>
#include <platform/gdi/raster/internal/raster.h>

#include <cstddef>
#include <cstdint>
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

// The source row of each destination row, for sources used where they lie: one row each.
struct SourceRows {
    const u8* first = nullptr;  // byte of the first pixel used in source row 0
    std::ptrdiff_t pitch = 0;
    long long unityStart = 0;     // unscaled: the source row of destination row y0
    const int* mapped = nullptr;  // scaled: the source row of each destination row from y0
    long long y0 = 0;

    const u8* Row(long long y) const {
        const long long sy = mapped ? mapped[y - y0] : unityStart + (y - y0);
        return first + static_cast<std::ptrdiff_t>(sy) * pitch;
    }
};

// What the loops over source rows used where they lie need of the operation.
struct RowOp {
    BYTE rop = 0xCC;
    bool keyed = false;
    u32 key = 0;
    u32 mono0 = 0, mono1 = 0;        // monochrome sources: the values of 0 and 1 bits
    u32 pattern = 0;                 // the brush's value, for monochrome sources
    const u8* patternRow = nullptr;  // the brush as a row, where the operation takes it
    bool sameBitmap = false;         // the source rows are the destination's own
};

// Source rows in the destination's format at its bit position, unscaled across: each
// destination row meets its source row through the operation's span kernel (keyed: the keyed
// kernel of the depth, 8, 16 or 32 bits). Within one bitmap only unscaled rows.
void CopyRows(const RowOp& op, const DstRows& rows, const SourceRows& src,
              const PixelKernels& kernels);
// Monochrome source rows into a 32-bit destination, unscaled across; not keyed.
void ExpandMonoRows(const RowOp& op, const DstRows& rows, const SourceRows& src, unsigned shift,
                    const PixelKernels& kernels);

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

// Stretches in the destination's own format (whole-byte pixels) that combine nothing, between
// two bitmaps and not keyed: the source pixels are gathered straight into the destination rows.
bool CanDrawStretchedCopy(const RasterJob& job, const DstRows& rows);
void DrawStretchedCopy(const RasterJob& job, const DstRows& rows, const PixelKernels& kernels);

// Everything the in-place, monochrome and stretched-copy plans do not take: any conversion,
// stretching, combining of rows and columns, keyed copies of converted pixels.
void DrawConverted(const RasterJob& job, const DstRows& rows, const PixelKernels& kernels);

}  // namespace platform::gdi::fast
