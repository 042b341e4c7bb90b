// The plain engine: every pixel through the generic accessors, with no shortcuts, so that the
// fast engine has something simple to be checked against.
#include <platform/gdi/raster/internal/raster.h>

#include <cstring>
#include <vector>

namespace platform::gdi {

void RunReference(const RasterJob& job) {
    const Surface& dst = *job.dst;
    // A copy within one bitmap reads the source as it was before the transfer.
    Surface snapshot;
    std::vector<BYTE> snapshotBytes;
    const Surface* src = job.src;
    if (src && src == job.dst) {
        snapshotBytes.assign(src->base, src->base + src->Bytes());
        snapshot.format = src->format;
        snapshot.width = src->width;
        snapshot.height = src->height;
        snapshot.stride = src->stride;
        snapshot.pitch = src->pitch;
        snapshot.base = snapshotBytes.data();
        snapshot.row0 = snapshot.base + (src->row0 - src->base);
        src = &snapshot;
    }
    const std::uint32_t mask = PixelMask(dst.format.bpp);
    for (long long y = job.area.top; y < job.area.bottom; ++y) {
        if (y < job.y.d0 || y >= job.y.d0 + job.y.dn) continue;
        long long ylo = 0, yhi = 1;
        if (src) {
            job.y.Map(y, ylo, yhi);
            if (ylo >= yhi) continue;
        }
        for (long long x = job.area.left; x < job.area.right; ++x) {
            if (x < job.x.d0 || x >= job.x.d0 + job.x.dn) continue;
            std::uint32_t s = 0;
            if (src) {
                long long xlo, xhi;
                job.x.Map(x, xlo, xhi);
                if (xlo >= xhi) continue;
                const bool orMode = job.x.combine == Combine::kOr || job.y.combine == Combine::kOr;
                s = orMode ? 0u : 0xFFFFFFFFu;
                for (long long sy = ylo; sy < yhi; ++sy) {
                    for (long long sx = xlo; sx < xhi; ++sx) {
                        const std::uint32_t v =
                            GetRaw(*src, static_cast<int>(sx), static_cast<int>(sy));
                        s = orMode ? (s | v) : (s & v);
                    }
                }
                if (job.keyed && job.IsKey(s)) continue;
                s = job.conv.Convert(s);
            }
            const int dx = static_cast<int>(x), dy = static_cast<int>(y);
            const std::uint32_t d = GetRaw(dst, dx, dy);
            PutRaw(dst, dx, dy, Rop3(job.rop, job.pattern, s, d) & mask);
        }
    }
}

}  // namespace platform::gdi
