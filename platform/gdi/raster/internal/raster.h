#pragma once
// The raster engine behind BitBlt, PatBlt, StretchBlt and TransparentBlt. The entry points
// resolve handles, colours and geometry into a RasterJob; one of two engines then draws it:
// the fast one (row loops per format, raster_fast.cpp) or the reference one (one pixel at a time
// through GetRaw / PutRaw, raster_reference.cpp). Both must give identical pixels. Internal.
#include <platform/base/geometry.h>
#include <platform/base/types.h>
#include <platform/gdi/objects/internal/surface.h>
#include <platform/gdi/testing.h>

#include <atomic>
#include <cstdint>

namespace platform::gdi {

enum class Combine { kNearest, kAnd, kOr };

// One axis of a transfer in bitmap coordinates. Destination pixel d in [d0, d0 + dn) takes the
// source pixels [lo, hi) that Map gives, by the stepping that stretch.h describes: the one under
// its centre, or, where the axis shrinks with an AND/OR mode, every source pixel that ends in it.
// Results are clamped to the source bitmap [0, limit); lo >= hi means the pixel has no source
// and stays as it is.
struct Axis {
    long long d0 = 0, dn = 1;
    long long s0 = 0, sn = 1;
    bool mirror = false;
    Combine combine = Combine::kNearest;
    long long limit = 1;

    void Map(long long d, long long& lo, long long& hi) const;
    bool Unity() const { return dn == sn && !mirror; }
    // Combining into a single destination pixel the right way round, the last source pixel is
    // left out (stretch.h).
    bool LeavesLastOut() const {
        return combine != Combine::kNearest && dn == 1 && sn > 1 && !mirror;
    }
};

// How a source pixel value becomes a destination pixel value.
struct Converter {
    enum Kind { kIdentity, kMonoToColour, kColourToMono, kViaColour };
    Kind kind = kIdentity;
    std::uint32_t mono0 = 0, mono1 = 0;  // kMonoToColour: destination values of 0 and 1 bits
    std::uint32_t srcBk = 0;             // kColourToMono: the source background's value
    const PixelFormat* src = nullptr;
    const PixelFormat* dst = nullptr;

    std::uint32_t Convert(std::uint32_t raw) const;
};
Converter MakeConverter(const PixelFormat& src, const PixelFormat& dst, COLORREF srcBk,
                        COLORREF dstText, COLORREF dstBk);

struct RasterJob {
    Surface* dst = nullptr;
    const Surface* src = nullptr;  // null when the operation takes no source
    RECT area{0, 0, 0, 0};         // what may be drawn, destination bitmap coordinates
    Axis x, y;                     // without a source: only d0 / dn count
    BYTE rop = 0xCC;               // truth table: bit (p << 2 | s << 1 | d)
    std::uint32_t pattern = 0;     // the brush, destination format
    Converter conv;
    bool keyed = false;     // transparent copy: source pixels equal to the key are skipped
    std::uint32_t key = 0;  // the key in the source's format

    bool IsKey(std::uint32_t raw) const { return raw == key; }
};

inline std::uint32_t Rop3(BYTE rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t on = 0u - ((rop >> i) & 1u);
        r |= on & ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}
inline bool RopUsesSource(BYTE rop) {
    return (((rop >> 2) ^ rop) & 0x33) != 0;
}
inline bool RopUsesPattern(BYTE rop) {
    return (((rop >> 4) ^ rop) & 0x0F) != 0;
}

// The destination span [first, last) of one axis: the destination clipped to [lo, hi) and to the
// pixels that have a source. Empty when first >= last.
void DestinationSpan(const Axis& a, long long lo, long long hi, bool hasSource, long long& first,
                     long long& last);

// One side of a transfer in a context's logical coordinates; a negative size mirrors.
struct Extent {
    long long pos, size;
};
// Resolves contexts and draws; GdiLock() held. forceNearest ignores the stretch mode.
BOOL TransferLocked(HDC dst, Extent dx, Extent dy, HDC src, Extent sx, Extent sy, BYTE rop,
                    bool keyed, COLORREF key, bool forceNearest);
// The same with a source that is not a context's bitmap (a DIB in the caller's memory).
BOOL TransferFromSurfaceLocked(HDC dst, Extent dx, Extent dy, const Surface& src, Extent sx,
                               Extent sy, BYTE rop);

// The brush of a context as a pixel value of `dst` (the job's pattern); false for a null
// brush, which paints nothing.
struct DcObject;
bool PatternFor(const DcObject& dc, const PixelFormat& dst, std::uint32_t& pattern);

// An unscaled transfer drawn by the fast engine straight from the call's arguments, where the
// fast engine's planner gives a plan that needs no converter (the same format, or a monochrome
// bitmap into 32 bits). False, with nothing drawn, for any other (and while tests have chosen
// the reference engine); the caller then draws it through a RasterJob. `key` is the
// transparent colour of a keyed copy.
bool DrawUnscaled(const DcObject& dstDc, Surface& dst, const DcObject& srcDc, const Surface& src,
                  int x, int y, int w, int h, int sx, int sy, BYTE rop, const COLORREF* key);

void RunReference(const RasterJob& job);
void RunFast(const RasterJob& job);
void Run(const RasterJob& job);  // the engine chosen for tests, fast by default
// The engine tests chose (platform/gdi/testing.h); inline, as every blit asks.
extern std::atomic<platform::BlitPath> g_blitPath;
inline bool FastEngineSelected() {
    return g_blitPath.load(std::memory_order_relaxed) == platform::BlitPath::kFast;
}

}  // namespace platform::gdi
