// The fast engine's plan: it clips the job to the rows and bytes it touches, then picks, once
// per blit, the row loop and the kernel that draw it. Rows in the destination's own format are
// used where they lie in the source (the sprite copy, the XOR and AND of the mask path, keyed
// copies); a monochrome source into 32 bits expands and combines in one pass; stretches that
// combine nothing gather into the destination (fast_stretch.cpp); everything else goes through
// the converting pipeline (fast_general.cpp). The common unscaled blits skip the job and come
// straight from the call (raster_direct.cpp).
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
void EachRect(const RowOp& op, const DstRows& rows, const SourceRows& src, DrawRect draw) {
    const std::size_t count = static_cast<std::size_t>(rows.y1 - rows.y0);
    if (src.mapped) {
        for (long long y = rows.y0; y < rows.y1; ++y) draw(Rect{rows.Row(y), 0, src.Row(y), 0, 1});
    } else if (op.sameBitmap && rows.y0 > src.unityStart) {
        draw(Rect{rows.Row(rows.y1 - 1), -rows.pitch, src.Row(rows.y1 - 1), -src.pitch, count});
    } else {
        draw(Rect{rows.Row(rows.y0), rows.pitch, src.Row(rows.y0), src.pitch, count});
    }
}

}  // namespace

void CopyRows(const RowOp& op, const DstRows& rows, const SourceRows& src,
              const PixelKernels& kernels) {
    const std::size_t n = rows.n, nbytes = rows.nbytes;
    PixelKernels::Keyed keyed = nullptr;
    if (op.keyed)
        keyed = rows.bpp == 32   ? kernels.keyed32
                : rows.bpp == 16 ? kernels.keyed16
                                 : kernels.keyed8;
    const PixelKernels::Span span = kernels.span[SpanOpOf(op.rop)];
    const bool move = !op.keyed && op.rop == 0xCC && rows.WholeBytes();
    if (op.sameBitmap && !move) {
        // Within one bitmap (unscaled) a row may overlap its own source row: read a copy of it.
        Buffers& buf = ThreadBuffers();
        const BufferLease lease{&buf};
        u8* copy = buf.Take(buf.row, nbytes);
        EachRect(op, rows, src, [&](const Rect& r) {
            for (std::size_t i = 0; i < r.rows; ++i) {
                const auto at = static_cast<std::ptrdiff_t>(i);
                u8* d = r.d + at * r.dPitch;
                std::memcpy(copy, r.s + at * r.sPitch, nbytes);
                if (keyed) {
                    keyed(d, 0, copy, 0, n, 1, op.key);
                } else {
                    RopRow(rows, span, d, copy, op.patternRow ? op.patternRow : copy, op.rop);
                }
            }
        });
        return;
    }
    EachRect(op, rows, src, [&](const Rect& r) {
        if (keyed) {
            keyed(r.d, r.dPitch, r.s, r.sPitch, n, r.rows, op.key);
        } else if (rows.WholeBytes()) {
            // Without a pattern the kernel reads p but ignores it: any row of n bytes will do.
            span(r.d, r.dPitch, r.s, r.sPitch, op.patternRow ? op.patternRow : r.s, nbytes, r.rows,
                 op.rop);
        } else {
            for (std::size_t i = 0; i < r.rows; ++i) {
                const auto at = static_cast<std::ptrdiff_t>(i);
                const u8* s = r.s + at * r.sPitch;
                RopRow(rows, span, r.d + at * r.dPitch, s, op.patternRow ? op.patternRow : s,
                       op.rop);
            }
        }
    });
}

void ExpandMonoRows(const RowOp& op, const DstRows& rows, const SourceRows& src, unsigned shift,
                    const PixelKernels& kernels) {
    const PixelKernels::Mono32 mono = kernels.mono32[SpanOpOf(op.rop)];
    EachRect(op, rows, src, [&](const Rect& r) {
        mono(r.d, r.dPitch, r.s, r.sPitch, shift, rows.n, r.rows, op.mono0, op.mono1, op.pattern,
             op.rop);
    });
}

}  // namespace fast

namespace {

using namespace fast;

// DestinationSpan with the unscaled case worked out directly.
void ClipAxis(const Axis& a, long long lo, long long hi, bool hasSource, long long& first,
              long long& last) {
    if (!hasSource || !a.Unity()) {
        DestinationSpan(a, lo, hi, hasSource, first, last);
        return;
    }
    // Source pixel s0 + (d - d0) must lie in [0, limit).
    first = std::max({a.d0, lo, a.d0 - a.s0});
    last = std::min({a.d0 + a.dn, hi, a.d0 - a.s0 + a.limit});
}

void Fill(const RasterJob& job, const DstRows& rows, const PixelKernels& kernels) {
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

// Source rows where they lie for a job unscaled across; scaled down the rows are mapped into
// the thread's buffers.
SourceRows SourceRowsOf(const RasterJob& job, const DstRows& rows, long long sx0, Buffers& buf) {
    SourceRows s;
    const Surface& src = *job.src;
    s.first = src.row0 + static_cast<std::size_t>((sx0 * src.format.bpp) >> 3);
    s.pitch = src.pitch;
    s.y0 = rows.y0;
    if (job.y.Unity()) {
        s.unityStart = job.y.s0 + (rows.y0 - job.y.d0);
    } else {
        const std::size_t count = static_cast<std::size_t>(rows.y1 - rows.y0);
        int* lo = buf.Take(buf.rowLo, count);
        MapSpan(job.y, rows.y0, count, lo, buf.Take(buf.rowHi, count));
        s.mapped = lo;
    }
    return s;
}

RowOp RowOpOf(const RasterJob& job) {
    RowOp op;
    op.rop = job.rop;
    op.keyed = job.keyed;
    op.key = job.key;
    op.mono0 = job.conv.mono0;
    op.mono1 = job.conv.mono1;
    op.pattern = job.pattern;
    op.sameBitmap = job.src == job.dst;
    return op;
}

}  // namespace

void RunFast(const RasterJob& job) {
    long long x0, x1, y0, y1;
    const bool hasSource = job.src != nullptr;
    ClipAxis(job.x, job.area.left, job.area.right, hasSource, x0, x1);
    ClipAxis(job.y, job.area.top, job.area.bottom, hasSource, y0, y1);
    if (x0 >= x1 || y0 >= y1) return;
    const DstRows rows = RowsOf(*job.dst, x0, x1, y0, y1);
    const PixelKernels& kernels = ActivePixelKernels();
    if (!hasSource) {
        Fill(job, rows, kernels);
        return;
    }
    // Source rows used where they lie: unscaled across, one source row for each destination
    // row, and within one bitmap unscaled down too (a stretched copy reads a snapshot).
    const bool oneRowEach = job.y.combine == Combine::kNearest || job.y.sn <= job.y.dn;
    if (job.x.Unity() && oneRowEach && (job.src != job.dst || job.y.Unity())) {
        const long long sx0 = job.x.s0 + (rows.x0 - job.x.d0);
        const int sbpp = job.src->format.bpp;
        const bool inPlace = job.conv.kind == Converter::kIdentity &&
                             (sbpp >= 8 || ((sx0 * sbpp) & 7) == rows.phase) &&
                             (!job.keyed || sbpp == 8 || sbpp == 16 || sbpp == 32);
        const bool mono =
            job.conv.kind == Converter::kMonoToColour && sbpp == 1 && rows.bpp == 32 && !job.keyed;
        if (inPlace || mono) {
            Buffers& buf = ThreadBuffers();
            const BufferLease lease{&buf};
            RowOp op = RowOpOf(job);
            if (inPlace && RopUsesPattern(job.rop)) op.patternRow = PatternRow(job, rows, buf);
            const SourceRows src = SourceRowsOf(job, rows, sx0, buf);
            if (inPlace) {
                CopyRows(op, rows, src, kernels);
            } else {
                ExpandMonoRows(op, rows, src, static_cast<unsigned>(sx0 & 7), kernels);
            }
            return;
        }
    }
    if (CanDrawStretchedCopy(job, rows)) {
        DrawStretchedCopy(job, rows, kernels);
        return;
    }
    DrawConverted(job, rows, kernels);
}

}  // namespace platform::gdi
