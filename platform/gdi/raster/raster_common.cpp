#include <platform/gdi/raster/internal/raster.h>
#include <platform/gdi/testing.h>

#include <algorithm>
#include <atomic>

namespace platform::gdi {

namespace {

// The source span of pixel i of the axis, in integers of type I (the two widths give the same
// quotients wherever the narrower holds the products).
template <class I>
void MapIn(const Axis& a, long long i, long long& lo, long long& hi) {
    if (a.combine == Combine::kNearest || a.sn <= a.dn) {
        lo = static_cast<long long>((I{2} * i + 1) * a.sn / (I{2} * a.dn));
        hi = lo + 1;
    } else {
        lo = static_cast<long long>(I{i} * a.sn / a.dn);
        hi = static_cast<long long>((I{i} + 1) * a.sn / a.dn) - (a.LeavesLastOut() ? 1 : 0);
    }
}

}  // namespace

void Axis::Map(long long d, long long& lo, long long& hi) const {
    long long i = d - d0;
    if (mirror) i = dn - 1 - i;
    // Coordinates and sizes are 32-bit values, their products are not: 128-bit products where
    // they could overflow 64 bits, which no real bitmap's do (a 128-bit division costs more
    // than a small sprite's stretch, and every stretch maps its ends twice an axis).
    constexpr long long kFits = 1LL << 30;
    if (i > -kFits && i < kFits && sn < kFits && dn < kFits) {
        MapIn<long long>(*this, i, lo, hi);
    } else {
        MapIn<__int128>(*this, i, lo, hi);
    }
    lo = std::max(lo + s0, 0LL);
    hi = std::min(hi + s0, limit);
}

void DestinationSpan(const Axis& a, long long lo, long long hi, bool hasSource, long long& first,
                     long long& last) {
    first = std::max(a.d0, lo);
    last = std::min(a.d0 + a.dn, hi);
    if (!hasSource || first >= last) return;
    // The source position moves monotonically with d, so the pixels with a source are one run:
    // all of them when both ends have one (a stretch of an image that lies in its bitmap), else
    // its ends are found by bisection.
    auto has = [&a](long long d) {
        long long l, h;
        a.Map(d, l, h);
        return l < h;
    };
    if (has(first) && has(last - 1)) return;
    // The run's position: below the source, inside, or above, as a monotone key.
    auto side = [&a](long long d) {
        long long l, h;
        a.Map(d, l, h);
        if (l < h) return 1;
        const bool below = h <= 0;
        return (below != a.mirror) ? 0 : 2;
    };
    // The first d in [lo, hi) whose side is at least `key` (hi when none is).
    auto firstAtLeast = [&side](long long lo, long long hi, int key) {
        while (lo < hi) {
            const long long mid = lo + (hi - lo) / 2;
            if (side(mid) >= key)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    long long f = firstAtLeast(first, last, 1);
    long long l = firstAtLeast(f, last, 2);
    if (f < l && !has(f)) l = f;
    first = f;
    last = l;
}

std::uint32_t Converter::Convert(std::uint32_t raw) const {
    switch (kind) {
        case kIdentity:
            return raw;
        case kMonoToColour:
            return (raw & 1u) ? mono1 : mono0;
        case kColourToMono:
            return raw == srcBk ? 1u : 0u;
        default:
            return Encode(*dst, Decode(*src, raw));
    }
}

Converter MakeConverter(const PixelFormat& src, const PixelFormat& dst, COLORREF srcBk,
                        COLORREF dstText, COLORREF dstBk) {
    Converter c;
    c.src = &src;
    c.dst = &dst;
    if (SameFormat(src, dst)) {
        c.kind = Converter::kIdentity;
    } else if (src.monoDdb) {
        c.kind = Converter::kMonoToColour;
        c.mono0 = EncodeColour(dst, dstText);
        c.mono1 = EncodeColour(dst, dstBk);
    } else if (dst.monoDdb) {
        c.kind = Converter::kColourToMono;
        c.srcBk = EncodeColour(src, srcBk);
    } else {
        c.kind = Converter::kViaColour;
    }
    return c;
}

std::atomic<platform::BlitPath> g_blitPath{platform::BlitPath::kFast};

void Run(const RasterJob& job) {
    if (FastEngineSelected()) {
        RunFast(job);
    } else {
        RunReference(job);
    }
}

}  // namespace platform::gdi

namespace platform {
void SetBlitPathForTesting(BlitPath path) {
    gdi::g_blitPath.store(path);
}
BlitPath GetBlitPathForTesting() {
    return gdi::g_blitPath.load();
}
}  // namespace platform
