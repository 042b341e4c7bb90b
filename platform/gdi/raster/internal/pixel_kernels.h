#pragma once
// The loops that the fast raster engine spends its time in, as a table of functions. Two sets
// are built: one for any x86-64 (16-byte vectors) and one for CPUs with AVX2 (32-byte vectors).
// The set is chosen once, when the library loads, from what the CPU offers; tests and the fuzz
// target choose it themselves to prove both sets against the reference engine. Internal.
//
// This header declares only types and functions defined out of line: the AVX2 set's source is
// compiled for AVX2 as a whole, and an inline function it shared with the rest of the library
// could be linked in from there and run on a CPU without AVX2.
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

struct PixelKernels {
    const char* name;
    // d = op(p, s, d) over n bytes. Only kOpCopy copes with d overlapping s (it moves).
    using Span = void (*)(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* p,
                          std::size_t n, std::uint8_t rop);
    Span span[kSpanOpCount];
    // Keyed copies of whole pixels: d[i] = s[i] unless s[i] == key.
    void (*keyed32)(std::uint32_t* d, const std::uint32_t* s, std::size_t n, std::uint32_t key);
    void (*keyed16)(std::uint16_t* d, const std::uint16_t* s, std::size_t n, std::uint16_t key);
    void (*keyed8)(std::uint8_t* d, const std::uint8_t* s, std::size_t n, std::uint8_t key);
    // d = (d & ~m) | (s & m) over n bytes.
    void (*select)(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, std::size_t n);
    // Monochrome source into 32-bit pixels in one pass: n pixels whose bits start `shift` bits
    // into bits[0] (most significant first) become m0 (0 bits) or m1 (1 bits) and are combined
    // with d and the pattern p as the operation says. Reads no byte past the last pixel's.
    using Mono32 = void (*)(std::uint32_t* d, const std::uint8_t* bits, unsigned shift,
                            std::size_t n, std::uint32_t m0, std::uint32_t m1, std::uint32_t p,
                            std::uint8_t rop);
    Mono32 mono32[kSpanOpCount];
};

// The two sets. kAvx2PixelKernels exists only in builds for x86-64 (CORVANE_RASTER_AVX2).
extern const PixelKernels kBaselinePixelKernels;
extern const PixelKernels kAvx2PixelKernels;

// The set in use: the AVX2 one where the build has it and the CPU runs it (chosen when the
// library loads), else the baseline.
const PixelKernels& ActivePixelKernels();

}  // namespace platform::gdi
