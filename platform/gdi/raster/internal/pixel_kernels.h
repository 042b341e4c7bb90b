#pragma once
// The loops that the fast raster engine spends its time in, as a table of functions. Three sets
// are built: one for any x86-64 (16-byte vectors), one for CPUs with AVX2 (32-byte vectors) and
// one for CPUs with AVX-512 (64-byte vectors). The set is chosen once, when the library loads,
// from what the CPU offers; tests and the fuzz target choose it themselves to prove every set
// against the reference engine. Internal.
//
// This header declares only types and functions defined out of line: the AVX2 and AVX-512
// sets' sources are compiled for those as a whole, and an inline function they shared with the
// rest of the library could be linked in from there and run on a CPU without them.
#include <cstddef>
#include <cstdint>

namespace platform::gdi {

// The raster operations with a loop of their own; every other one goes through kGeneric, which
// applies the truth table.
enum SpanOp : int {
    kOpCopy,       // s
    kOpXor,        // s ^ d
    kOpAnd,        // s & d
    kOpOr,         // s | d
    kOpNotSrc,     // ~s
    kOpDstInvert,  // ~d
    kOpBlack,      // 0
    kOpWhite,      // all ones
    kOpPatCopy,    // p
    kOpPatInvert,  // p ^ d
    kOpGeneric,
    kSpanOpCount
};

// A rectangle of rows: `rows` rows of n bytes, row r of the destination at d + r * dPitch and of
// the source at s + r * sPitch. Pitches may be negative (rows walked upwards, for copies within
// one bitmap). The kernels work on two rows at a time where they can, which keeps more of the
// memory traffic in flight.
struct PixelKernels {
    using u8 = std::uint8_t;
    using u32 = std::uint32_t;

    const char* name;
    // d = op(p, s, d) bytewise; p is one row, the same for every row. Only kOpCopy copes with
    // a destination row overlapping its own source row: it moves each row (the C library's move
    // loads a short row whole before it stores, which beats a loop of loads and stores into rows
    // 4 KiB apart).
    using Span = void (*)(u8* d, std::ptrdiff_t dPitch, const u8* s, std::ptrdiff_t sPitch,
                          const u8* p, std::size_t n, std::size_t rows, u8 rop);
    Span span[kSpanOpCount];
    // Keyed copies of whole pixels: d[i] = s[i] unless s[i] == key; n is in pixels.
    using Keyed = void (*)(u8* d, std::ptrdiff_t dPitch, const u8* s, std::ptrdiff_t sPitch,
                           std::size_t n, std::size_t rows, u32 key);
    Keyed keyed32, keyed16, keyed8;
    // Rows of 32-bit pixels gathered from columns that never fall and rise by at most two from
    // each pixel to the next (an image unscaled, stretched wider, or shrunk to no less than half
    // its width; not mirrored): pixel i of destination row r (rows of them, dPitch apart) is
    // source pixel cols[i] of source row rowOf[r] (rows sPitch apart from s), of whose pixels
    // [0, avail) may be read. Destination rows that take the source row of the row above (an
    // image stretched taller) are stored together with it.
    using Gather32 = void (*)(u8* d, std::ptrdiff_t dPitch, std::size_t rows, const u8* s,
                              std::ptrdiff_t sPitch, const int* rowOf, const int* cols,
                              std::size_t n, std::size_t avail);
    Gather32 gather32;
    // Rows of n bytes copied where no destination row overlaps a source row: rows a multiple of
    // 4 KiB apart (in the same few cache sets) with stores that keep the copy near the speed it
    // has at other pitches, which the C library's move does not; other rows of up to
    // shortCopyBytes without a call a row, faster than a move a row.
    void (*copyRows)(u8* d, std::ptrdiff_t dPitch, const u8* s, std::ptrdiff_t sPitch,
                     std::size_t n, std::size_t rows);
    std::size_t shortCopyBytes;
    // d = (d & ~m) | (s & m) over n bytes of one row.
    void (*select)(u8* d, const u8* s, const u8* m, std::size_t n);
    // Monochrome rows into 32-bit pixels in one pass: n pixels a row, whose bits start `shift`
    // bits into the row's first byte (most significant first), become m0 (0 bits) or m1 (1
    // bits) and meet d and the pattern value p as the operation says. Reads no byte past a
    // row's last pixel.
    using Mono32 = void (*)(u8* d, std::ptrdiff_t dPitch, const u8* bits, std::ptrdiff_t bitsPitch,
                            unsigned shift, std::size_t n, std::size_t rows, u32 m0, u32 m1, u32 p,
                            u8 rop);
    Mono32 mono32[kSpanOpCount];
};

// The sets. kAvx2PixelKernels and kAvx512PixelKernels exist only in builds for x86-64
// (CORVANE_RASTER_AVX2).
extern const PixelKernels kBaselinePixelKernels;
extern const PixelKernels kAvx2PixelKernels;
extern const PixelKernels kAvx512PixelKernels;

// The set in use: the widest that the build has and the CPU runs (chosen when the library
// loads), else the baseline.
const PixelKernels& ActivePixelKernels();

}  // namespace platform::gdi
