// The fast engine's row plans drawn out of line, and the pieces its plans share. The row plans
// use the source rows where they lie: in the destination's own format through the span or
// keyed kernels, a monochrome source expanded into 32 bits in one pass. The planner
// (fast_plan.cpp) decides which plan draws what; the common unscaled ones are inline
// (fast_engine.h), stretches that combine nothing gather into the destination
// (fast_stretch.cpp), and everything else goes through the converting pipeline
// (fast_general.cpp).
#include <platform/gdi/raster/internal/fast_engine.h>

#include <algorithm>
#include <cstring>

namespace platform::gdi {
namespace fast {

SpanOp SpanOpOf(BYTE rop) {
    switch (rop) {
        case 0xCC:
            return kOpCopy;
        case 0x66:
            return kOpXor;
        case 0x88:
            return kOpAnd;
        case 0xEE:
            return kOpOr;
        case 0x33:
            return kOpNotSrc;
        case 0x55:
            return kOpDstInvert;
        case 0x00:
            return kOpBlack;
        case 0xFF:
            return kOpWhite;
        case 0xF0:
            return kOpPatCopy;
        case 0x5A:
            return kOpPatInvert;
        default:
            return kOpGeneric;
    }
}

void RopRow(const DstRows& rows, const PixelKernels::Span span, u8* d, const u8* s, const u8* p,
            BYTE rop) {
    const std::size_t n = rows.nbytes;
    auto edge = [rop](u8* d, const u8* s, const u8* p, u8 mask) {
        const u8 r = static_cast<u8>(Rop3(rop, *p, *s, *d));
        *d = static_cast<u8>((*d & ~mask) | (r & mask));
    };
    if (n == 1) {
        edge(d, s, p, rows.firstMask & rows.lastMask);
        return;
    }
    std::size_t begin = 0, end = n;
    if (rows.firstMask != 0xFF) {
        edge(d, s, p, rows.firstMask);
        begin = 1;
    }
    if (rows.lastMask != 0xFF) {
        edge(d + n - 1, s + n - 1, p + n - 1, rows.lastMask);
        end = n - 1;
    }
    if (end > begin) span(d + begin, 0, s + begin, 0, p + begin, end - begin, 1, rop);
}

void Buffers::TrimLarge() {
    if (!large) return;
    large = false;
    auto trim = [](auto& v) {
        if (v.size() * sizeof(v[0]) > kKeptBytes) std::remove_reference_t<decltype(v)>().swap(v);
    };
    trim(values), trim(scratch), trim(colLo), trim(colHi), trim(rowLo), trim(rowHi);
    trim(pattern), trim(row), trim(keep), trim(keepMask);
    for (NearestMap* map : {&nearestRows, &nearestCols}) {
        trim(map->source);
        if (map->source.empty()) map->count = 0;
    }
}

// Out of line so that a blit resolves the thread-local address once: inlined, every use of a
// thread_local with a constructor goes through the TLS resolver again.
[[gnu::noinline]] Buffers& ThreadBuffers() {
    static thread_local Buffers buffers;
    return buffers;
}

const u8* PatternRow(const RasterJob& job, const DstRows& rows, Buffers& buf) {
    u8* pattern = buf.Take(buf.pattern, rows.nbytes);
    // Left as it is when the operation takes no pattern: the result does not depend on it then.
    if (!RopUsesPattern(job.rop)) return pattern;
    const u32 value = job.pattern & PixelMask(rows.bpp);
    switch (rows.bpp) {
        case 32:
            for (std::size_t i = 0; i < rows.n; ++i) std::memcpy(pattern + 4 * i, &value, 4);
            break;
        case 24:
            for (std::size_t i = 0; i < rows.n; ++i) std::memcpy(pattern + 3 * i, &value, 3);
            break;
        case 16:
            for (std::size_t i = 0; i < rows.n; ++i) std::memcpy(pattern + 2 * i, &value, 2);
            break;
        case 8:
            std::memset(pattern, static_cast<int>(value), rows.nbytes);
            break;
        default: {
            // 1 and 4 bits: the value repeated over a byte, whatever the phase.
            u8 b = 0;
            for (int bit = 0; bit < 8; bit += rows.bpp) b = static_cast<u8>(b << rows.bpp | value);
            std::memset(pattern, b, rows.nbytes);
            break;
        }
    }
    return pattern;
}

namespace {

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

// Source rows where they lie for a job unscaled across; scaled down the rows are mapped into
// the thread's buffers.
SourceRows SourceRowsOf(const RasterJob& job, const DstRows& rows, Buffers& buf) {
    SourceRows s;
    const Surface& src = *job.src;
    s.first = src.row0 + static_cast<std::size_t>((FirstColumn(job, rows) * src.format.bpp) >> 3);
    s.pitch = src.pitch;
    s.y0 = rows.y0;
    if (job.y.Unity()) {
        s.unityStart = FirstRow(job, rows);
    } else {
        const std::size_t count = static_cast<std::size_t>(rows.y1 - rows.y0);
        int* lo = buf.Take(buf.rowLo, count);
        MapSpan(job.y, rows.y0, count, lo, buf.Take(buf.rowHi, count));
        s.mapped = lo;
    }
    return s;
}

// Rows of destination and source as the kernels take them.
struct Rect {
    u8* d;
    std::ptrdiff_t dPitch;
    const u8* s;
    std::ptrdiff_t sPitch;
    std::size_t rows;
};

// The rows as one rectangle where the source rows are evenly spaced (walked from the bottom up
// where a copy within one bitmap must read each row before it is overwritten), else one
// rectangle for each row.
template <class DrawRect>
void EachRect(bool sameBitmap, const DstRows& rows, const SourceRows& src, DrawRect draw) {
    const std::size_t count = static_cast<std::size_t>(rows.y1 - rows.y0);
    if (src.mapped) {
        for (long long y = rows.y0; y < rows.y1; ++y) draw(Rect{rows.Row(y), 0, src.Row(y), 0, 1});
    } else if (sameBitmap && rows.y0 > src.unityStart) {
        draw(Rect{rows.Row(rows.y1 - 1), -rows.pitch, src.Row(rows.y1 - 1), -src.pitch, count});
    } else {
        draw(Rect{rows.Row(rows.y0), rows.pitch, src.Row(rows.y0), src.pitch, count});
    }
}

}  // namespace

void DrawFill(const RasterJob& job, const DstRows& rows) {
    const PixelKernels& kernels = ActivePixelKernels();
    Buffers& buf = ThreadBuffers();
    const BufferLease lease{&buf};
    const u8* pattern = PatternRow(job, rows, buf);
    const PixelKernels::Span span = kernels.span[SpanOpOf(job.rop)];
    if (rows.WholeBytes()) {
        span(rows.Row(rows.y0), rows.pitch, pattern, 0, pattern, rows.nbytes,
             static_cast<std::size_t>(rows.y1 - rows.y0), job.rop);
        return;
    }
    for (long long y = rows.y0; y < rows.y1; ++y) {
        RopRow(rows, span, rows.Row(y), pattern, pattern, job.rop);
    }
}

void DrawRows(const RasterJob& job, const DstRows& rows) {
    const PixelKernels& kernels = ActivePixelKernels();
    Buffers& buf = ThreadBuffers();
    const BufferLease lease{&buf};
    const bool sameBitmap = job.src == job.dst;
    const u8* pattern = RopUsesPattern(job.rop) ? PatternRow(job, rows, buf) : nullptr;
    const SourceRows src = SourceRowsOf(job, rows, buf);
    const std::size_t n = rows.n, nbytes = rows.nbytes;
    PixelKernels::Keyed keyed = nullptr;
    if (job.keyed)
        keyed = rows.bpp == 32   ? kernels.keyed32
                : rows.bpp == 16 ? kernels.keyed16
                                 : kernels.keyed8;
    const PixelKernels::Span span = kernels.span[SpanOpOf(job.rop)];
    const bool move = !job.keyed && job.rop == 0xCC && rows.WholeBytes();
    if (sameBitmap && !move) {
        // Within one bitmap (unscaled) a row may overlap its own source row: read a copy of it.
        u8* copy = buf.Take(buf.row, nbytes);
        EachRect(sameBitmap, rows, src, [&](const Rect& r) {
            for (std::size_t i = 0; i < r.rows; ++i) {
                const auto at = static_cast<std::ptrdiff_t>(i);
                u8* d = r.d + at * r.dPitch;
                std::memcpy(copy, r.s + at * r.sPitch, nbytes);
                if (keyed) {
                    keyed(d, 0, copy, 0, n, 1, job.key);
                } else {
                    RopRow(rows, span, d, copy, pattern ? pattern : copy, job.rop);
                }
            }
        });
        return;
    }
    EachRect(sameBitmap, rows, src, [&](const Rect& r) {
        if (keyed) {
            keyed(r.d, r.dPitch, r.s, r.sPitch, n, r.rows, job.key);
        } else if (rows.WholeBytes()) {
            // Without a pattern the kernel reads p but ignores it: any row of n bytes will do.
            span(r.d, r.dPitch, r.s, r.sPitch, pattern ? pattern : r.s, nbytes, r.rows, job.rop);
        } else {
            for (std::size_t i = 0; i < r.rows; ++i) {
                const auto at = static_cast<std::ptrdiff_t>(i);
                const u8* s = r.s + at * r.sPitch;
                RopRow(rows, span, r.d + at * r.dPitch, s, pattern ? pattern : s, job.rop);
            }
        }
    });
}

void DrawMonoRows(const RasterJob& job, const DstRows& rows) {
    const PixelKernels& kernels = ActivePixelKernels();
    Buffers& buf = ThreadBuffers();
    const BufferLease lease{&buf};
    const SourceRows src = SourceRowsOf(job, rows, buf);
    const auto shift = static_cast<unsigned>(FirstColumn(job, rows) & 7);
    const PixelKernels::Mono32 mono = kernels.mono32[SpanOpOf(job.rop)];
    EachRect(false, rows, src, [&](const Rect& r) {
        mono(r.d, r.dPitch, r.s, r.sPitch, shift, rows.n, r.rows, job.conv.mono0, job.conv.mono1,
             job.pattern, job.rop);
    });
}

}  // namespace fast

}  // namespace platform::gdi
