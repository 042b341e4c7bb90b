// Stretches in the destination's own format that combine nothing (COLORONCOLOR, or growing in
// any mode): each destination row gathers its source pixels straight from the source row, and
// a row taking the same source row as the row above copies that row instead. 32-bit images
// stretched wider, or shrunk to no less than half their width, are gathered a vector at a time,
// each row stored into every destination row that repeats it.
#include <platform/gdi/raster/internal/fast_engine.h>

#include <cstring>

namespace platform::gdi::fast {
namespace {

using u16 = std::uint16_t;

template <class T>
void GatherRow(u8* d, const u8* s, const int* cols, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        std::memcpy(d + i * sizeof(T), s + static_cast<std::size_t>(cols[i]) * sizeof(T),
                    sizeof(T));
    }
}

void GatherRow24(u8* d, const u8* s, const int* cols, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) std::memcpy(d + 3 * i, s + 3 * std::size_t(cols[i]), 3);
}

using GatherFn = void (*)(u8* d, const u8* s, const int* cols, std::size_t n);

GatherFn GatherFor(int bpp) {
    switch (bpp) {
        case 8:
            return GatherRow<u8>;
        case 16:
            return GatherRow<u16>;
        case 24:
            return GatherRow24;
        default:
            return GatherRow<u32>;
    }
}

}  // namespace

void DrawStretchedCopy(const RasterJob& job, const DstRows& rows) {
    const PixelKernels& kernels = ActivePixelKernels();
    Buffers& buf = ThreadBuffers();
    const BufferLease lease{&buf};
    const std::size_t count = static_cast<std::size_t>(rows.y1 - rows.y0);
    // Nothing combines: each destination pixel takes the source pixel under its centre.
    const int* rowOf = NearestMapOf(job.y, rows.y0, count, buf.nearestRows, buf);
    const int* cols = NearestMapOf(job.x, rows.x0, rows.n, buf.nearestCols, buf);

    const std::size_t n = rows.n, nbytes = rows.nbytes;
    const Surface& src = *job.src;
    // 32-bit rows whose columns rise by at most two a pixel go a vector at a time.
    const bool vectors = rows.bpp == 32 && !job.x.mirror && 2 * job.x.dn >= job.x.sn;
    const auto avail = static_cast<std::size_t>(src.width);
    const GatherFn gather = GatherFor(rows.bpp);
    if (job.rop == 0xCC) {
        // Straight into the destination, every run of rows that take one source row at once.
        if (vectors) {
            kernels.gather32(rows.Row(rows.y0), rows.pitch, count, src.Row(0), src.pitch, rowOf,
                             cols, n, avail);
            return;
        }
        for (std::size_t r = 0; r < count; ++r) {
            u8* d = rows.Row(rows.y0 + static_cast<long long>(r));
            if (r > 0 && rowOf[r] == rowOf[r - 1]) {
                std::memcpy(d, d - rows.pitch, nbytes);
            } else {
                gather(d, src.Row(rowOf[r]), cols, n);
            }
        }
        return;
    }
    // Other operations meet the destination through their kernel, from a gathered row.
    u8* row = buf.Take(buf.row, nbytes);
    const u8* pattern = PatternRow(job, rows, buf);
    const PixelKernels::Span span = kernels.span[SpanOpOf(job.rop)];
    for (std::size_t r = 0; r < count; ++r) {
        if (r == 0 || rowOf[r] != rowOf[r - 1]) {
            if (vectors) {
                kernels.gather32(row, 0, 1, src.Row(0), src.pitch, rowOf + r, cols, n, avail);
            } else {
                gather(row, src.Row(rowOf[r]), cols, n);
            }
        }
        span(rows.Row(rows.y0 + static_cast<long long>(r)), 0, row, 0, pattern, nbytes, 1, job.rop);
    }
}

}  // namespace platform::gdi::fast
