// The fast engine's converting pipeline. Each destination row is made as 32-bit values from its
// source pixels (unpacked, or gathered where the image stretches, combined over the rows and
// columns each pixel covers where it shrinks with an AND/OR mode), converted, packed into the
// destination's layout at its bit position, and then meets the destination through the span
// kernels (or, keyed, through a mask). How each step is done is chosen once per blit.
#include <platform/gdi/raster/internal/fast_engine.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::gdi::fast {
namespace {

using u16 = std::uint16_t;

// ---- unpacking and packing ----

u32 Load24(const u8* p) {
    return p[0] | (u32{p[1]} << 8) | (u32{p[2]} << 16);
}

// Source pixels [x, x + n) of a row into 32-bit values.
using UnpackFn = void (*)(const u8* row, long long x, std::size_t n, u32* out);

void Unpack1(const u8* row, long long x, std::size_t n, u32* out) {
    for (std::size_t i = 0; i < n; ++i) {
        const long long q = x + static_cast<long long>(i);
        out[i] = (row[q >> 3] >> (7 - (q & 7))) & 1u;
    }
}
void Unpack4(const u8* row, long long x, std::size_t n, u32* out) {
    for (std::size_t i = 0; i < n; ++i) {
        const long long q = x + static_cast<long long>(i);
        out[i] = (row[q >> 1] >> ((q & 1) ? 0 : 4)) & 0xFu;
    }
}
void Unpack8(const u8* row, long long x, std::size_t n, u32* out) {
    for (std::size_t i = 0; i < n; ++i) out[i] = row[x + static_cast<long long>(i)];
}
void Unpack16(const u8* row, long long x, std::size_t n, u32* out) {
    const u8* r = row + 2 * x;
    for (std::size_t i = 0; i < n; ++i) {
        u16 v;
        std::memcpy(&v, r + 2 * i, 2);
        out[i] = v;
    }
}
void Unpack24(const u8* row, long long x, std::size_t n, u32* out) {
    for (std::size_t i = 0; i < n; ++i) out[i] = Load24(row + 3 * (x + static_cast<long long>(i)));
}
void Unpack32(const u8* row, long long x, std::size_t n, u32* out) {
    std::memcpy(out, row + 4 * x, 4 * n);
}
UnpackFn UnpackFor(int bpp) {
    switch (bpp) {
        case 1:
            return Unpack1;
        case 4:
            return Unpack4;
        case 8:
            return Unpack8;
        case 16:
            return Unpack16;
        case 24:
            return Unpack24;
        default:
            return Unpack32;
    }
}

// The source pixel at column c of a row.
u32 PixelAt(const u8* row, int bpp, int c) {
    switch (bpp) {
        case 1:
            return (row[c >> 3] >> (7 - (c & 7))) & 1u;
        case 4:
            return (row[c >> 1] >> ((c & 1) ? 0 : 4)) & 0xFu;
        case 8:
            return row[c];
        case 16: {
            u16 v;
            std::memcpy(&v, row + 2 * static_cast<std::size_t>(c), 2);
            return v;
        }
        case 24:
            return Load24(row + 3 * static_cast<std::size_t>(c));
        default: {
            u32 v;
            std::memcpy(&v, row + 4 * static_cast<std::size_t>(c), 4);
            return v;
        }
    }
}

// Source pixels at the given columns into 32-bit values.
void Gather(const u8* row, int bpp, const int* cols, std::size_t n, u32* out) {
    if (bpp == 32) {
        for (std::size_t i = 0; i < n; ++i) std::memcpy(&out[i], row + 4 * std::size_t(cols[i]), 4);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = PixelAt(row, bpp, cols[i]);
}

// 32-bit values into bytes of the destination layout starting `phase` bits into the first byte.
void Pack(const u32* in, std::size_t n, int bpp, int phase, u8* out, std::size_t outBytes) {
    switch (bpp) {
        case 1:
        case 4: {
            std::memset(out, 0, outBytes);
            const u32 mask = PixelMask(bpp);
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t q = static_cast<std::size_t>(phase) + i * bpp;
                out[q >> 3] |= static_cast<u8>((in[i] & mask) << (8 - bpp - (q & 7)));
            }
            break;
        }
        case 8:
            for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<u8>(in[i]);
            break;
        case 16:
            for (std::size_t i = 0; i < n; ++i) {
                const u16 v = static_cast<u16>(in[i]);
                std::memcpy(out + 2 * i, &v, 2);
            }
            break;
        case 24:
            for (std::size_t i = 0; i < n; ++i) {
                out[3 * i] = static_cast<u8>(in[i]);
                out[3 * i + 1] = static_cast<u8>(in[i] >> 8);
                out[3 * i + 2] = static_cast<u8>(in[i] >> 16);
            }
            break;
        default:
            std::memcpy(out, in, 4 * n);
            break;
    }
}

// Per-pixel mask bytes: all bits of pixel i set where keep[i] is non-zero.
void PackMask(const u8* keep, std::size_t n, int bpp, int phase, u8* out, std::size_t outBytes) {
    if (bpp >= 8) {
        const std::size_t w = static_cast<std::size_t>(bpp / 8);
        for (std::size_t i = 0; i < n; ++i) std::memset(out + w * i, keep[i] ? 0xFF : 0, w);
        return;
    }
    std::memset(out, 0, outBytes);
    const u32 mask = PixelMask(bpp);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t q = static_cast<std::size_t>(phase) + i * bpp;
        out[q >> 3] |= static_cast<u8>((keep[i] ? mask : 0u) << (8 - bpp - (q & 7)));
    }
}

// ---- conversion ----

// Built per blit without touching the heap: the table lives on the stack and the colour cache
// in the thread's buffers.
struct FastConverter {
    static constexpr std::size_t kCacheSlots = 4096;

    const Converter& conv;
    bool useLut = false;
    std::array<u32, 256> lut;  // indexed and monochrome sources; only 2^bpp entries are set
    // Direct colour into an indexed format: nearest-colour searches remembered by value.
    Buffers::CacheEntry* cache = nullptr;

    FastConverter(const Converter& c, std::vector<Buffers::CacheEntry>& cacheStore) : conv(c) {
        if (c.kind == Converter::kIdentity) return;
        if (c.src->Indexed()) {
            useLut = true;
            const std::size_t entries = std::size_t{1} << c.src->bpp;
            for (std::size_t i = 0; i < entries; ++i) lut[i] = c.Convert(static_cast<u32>(i));
        } else if (c.kind == Converter::kViaColour && c.dst->Indexed()) {
            // Empty slots carry the key 0xFFFFFFFF; that value's own slot holds its real
            // conversion, so a pixel of that value is never taken for an empty slot.
            cacheStore.assign(kCacheSlots, {0xFFFFFFFFu, 0});
            cache = cacheStore.data();
            cache[Slot(0xFFFFFFFFu)] = {0xFFFFFFFFu, c.Convert(0xFFFFFFFFu)};
        }
    }

    static std::size_t Slot(u32 v) { return (v * 2654435761u) >> 20; }

    void Apply(u32* v, std::size_t n) {
        if (conv.kind == Converter::kIdentity) return;
        if (useLut) {
            for (std::size_t i = 0; i < n; ++i) v[i] = lut[v[i]];
        } else if (conv.kind == Converter::kColourToMono) {
            const u32 bk = conv.srcBk;
            for (std::size_t i = 0; i < n; ++i) v[i] = v[i] == bk ? 1u : 0u;
        } else if (cache) {
            for (std::size_t i = 0; i < n; ++i) {
                auto& slot = cache[Slot(v[i])];
                if (slot.first != v[i]) slot = {v[i], conv.Convert(v[i])};
                v[i] = slot.second;
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) v[i] = conv.Convert(v[i]);
        }
    }
};

Surface SnapshotOf(const Surface& s, std::vector<BYTE>& bytes) {
    bytes.assign(s.base, s.base + s.Bytes());
    Surface copy;
    copy.format = s.format;
    copy.width = s.width;
    copy.height = s.height;
    copy.stride = s.stride;
    copy.pitch = s.pitch;
    copy.base = bytes.data();
    copy.row0 = copy.base + (s.row0 - s.base);
    return copy;
}

}  // namespace

// ---- source coordinates ----

namespace {

// floor((a * i + b) / c) for i moving one step at a time, with one division at the start:
// the per-pixel maps of a row or column then cost an addition each.
struct FloorStepper {
    long long q, r, aq, ar, c;
    FloorStepper(long long a, long long b, long long cc, long long i) : c(cc) {
        const __int128 num = static_cast<__int128>(a) * i + b;
        q = static_cast<long long>(num / c);
        r = static_cast<long long>(num % c);
        aq = a / c;
        ar = a % c;
    }
    void Up() {
        q += aq;
        r += ar;
        if (r >= c) {
            r -= c;
            ++q;
        }
    }
    void Down() {
        q -= aq;
        r -= ar;
        if (r < 0) {
            r += c;
            --q;
        }
    }
};

}  // namespace

void MapSpan(const Axis& a, long long first, std::size_t count, int* lo, int* hi) {
    if (a.Unity()) {
        const long long s = a.s0 + (first - a.d0);
        for (std::size_t k = 0; k < count; ++k) {
            lo[k] = static_cast<int>(s + static_cast<long long>(k));
            hi[k] = lo[k] + 1;
        }
        return;
    }
    if (a.LeavesLastOut()) {
        // The one destination pixel: every source pixel but the last.
        for (std::size_t k = 0; k < count; ++k) {
            lo[k] = static_cast<int>(std::max(a.s0, 0LL));
            hi[k] = static_cast<int>(std::min(a.s0 + a.sn - 1, a.limit));
        }
        return;
    }
    const long long start = a.mirror ? a.dn - 1 - (first - a.d0) : first - a.d0;
    const bool range = a.combine != Combine::kNearest && a.sn > a.dn;
    // Nearest: the source pixel under the centre, (2i + 1) sn / 2 dn. Range: i sn / dn up to
    // (i + 1) sn / dn.
    FloorStepper l =
        range ? FloorStepper(a.sn, 0, a.dn, start) : FloorStepper(2 * a.sn, a.sn, 2 * a.dn, start);
    FloorStepper h = range ? FloorStepper(a.sn, 0, a.dn, start + 1) : l;
    for (std::size_t k = 0; k < count; ++k) {
        const long long qlo = l.q, qhi = range ? h.q : l.q + 1;
        lo[k] = static_cast<int>(std::max(qlo + a.s0, 0LL));
        hi[k] = static_cast<int>(std::min(qhi + a.s0, a.limit));
        if (a.mirror) {
            l.Down();
            h.Down();
        } else {
            l.Up();
            h.Up();
        }
    }
}

void MapNearest(const Axis& a, long long first, std::size_t count, int* source) {
    const long long offset = first - a.d0;
    if (a.Unity()) {
        for (std::size_t k = 0; k < count; ++k) {
            source[k] = static_cast<int>(a.s0 + offset + static_cast<long long>(k));
        }
        return;
    }
    // floor((2i + 1) sn / 2dn) from i = start, one step a pixel (backwards where mirrored).
    // Every pixel has a source, so the pixel lies in the source bitmap and needs no clamping.
    const long long c = 2 * a.dn, step = a.mirror ? -2 * a.sn : 2 * a.sn;
    const long long start = a.mirror ? a.dn - 1 - offset : offset;
    // floor(x / b) and its remainder for b > 0, whatever x's sign; without dividing where x
    // lies within b of [0, b), as it mostly does (a division costs more than the rest of a
    // small sprite's map).
    auto floorDivide = [](auto x, long long b, long long& quotient, long long& rest) {
        if (x >= 0 && x < b) {
            quotient = 0, rest = static_cast<long long>(x);
            return;
        }
        if (x < 0 && x >= -b) {
            quotient = -1, rest = static_cast<long long>(x + b);
            return;
        }
        auto q = x / b, m = x % b;
        if (m < 0) m += b, --q;
        quotient = static_cast<long long>(q);
        rest = static_cast<long long>(m);
    };
    // One division, for the first pixel; in 64 bits where the numerator surely fits, as it does
    // for any real bitmap (128-bit division costs more than the rest of a small stretch).
    long long q, r;
    const long long big = 1LL << 30;
    if (a.sn < big && start < big && start > -big) {
        floorDivide(2 * a.sn * start + a.sn, c, q, r);
    } else {
        floorDivide(static_cast<__int128>(2 * a.sn) * start + a.sn, c, q, r);
    }
    q += a.s0;
    long long whole, part;
    floorDivide(step, c, whole, part);
    auto advance = [&] {
        r += part;
        const bool carry = r >= c;
        r -= carry ? c : 0;
        q += whole + carry;
    };
    std::size_t k = 0;
    if (c < big && count >= 4) {
        // Four pixels at once, each lane a chain of steps of four pixels, so that no pixel
        // waits for the one before: 32-bit lanes hold every value, as the remainders stay below
        // c and the pixels inside the source. The vectors are only ever copied whole: a lane
        // read or written by index would keep them in memory, and every step would wait for
        // the one before to reach it.
        typedef int Lanes __attribute__((vector_size(16)));
        int firstQ[4], firstR[4];
        for (int lane = 0; lane < 4; ++lane) {
            firstQ[lane] = static_cast<int>(q);
            firstR[lane] = static_cast<int>(r);
            advance();
        }
        Lanes lq, lr;
        std::memcpy(&lq, firstQ, sizeof lq);
        std::memcpy(&lr, firstR, sizeof lr);
        // Four steps at once, from one step: 4 part < 4c.
        long long whole4 = 4 * whole, part4 = 4 * part;
        while (part4 >= c) part4 -= c, ++whole4;
        const Lanes vc = Lanes{} + static_cast<int>(c), vpart = Lanes{} + static_cast<int>(part4),
                    vwhole = Lanes{} + static_cast<int>(whole4);
        for (; k + 4 <= count; k += 4) {
            std::memcpy(source + k, &lq, sizeof lq);
            lr += vpart;
            const Lanes carry = lr >= vc;  // -1 where the remainder passed c
            lr -= vc & carry;
            lq += vwhole - carry;
        }
        int last[4];
        std::memcpy(last, &lq, sizeof last);
        for (int lane = 0; k < count; ++k, ++lane) source[k] = last[lane];
        return;
    }
    for (; k < count; ++k) {
        source[k] = static_cast<int>(q);
        advance();
    }
}

const int* NearestMapOf(const Axis& a, long long first, std::size_t count, Buffers::NearestMap& map,
                        Buffers& buf) {
    const long long offset = first - a.d0;
    // A longer map serves too: its first pixels do not depend on how many follow.
    if (count <= map.count && map.offset == offset && map.dn == a.dn && map.s0 == a.s0 &&
        map.sn == a.sn && map.mirror == a.mirror) {
        return map.source.data();
    }
    int* source = buf.Take(map.source, count);
    MapNearest(a, first, count, source);
    map.count = count;
    map.offset = offset, map.dn = a.dn, map.s0 = a.s0, map.sn = a.sn, map.mirror = a.mirror;
    return source;
}

void DrawConverted(const RasterJob& job, const DstRows& rows) {
    const PixelKernels& kernels = ActivePixelKernels();
    Buffers& buf = ThreadBuffers();
    const BufferLease lease{&buf};
    const int bpp = rows.bpp, phase = rows.phase;
    const std::size_t n = rows.n, nbytes = rows.nbytes;
    const u8* pattern = PatternRow(job, rows, buf);

    // Stretched copies within one bitmap read from a copy of it; unscaled ones are handled by
    // the row order and by reading each row into a buffer before writing it.
    const bool unityX = job.x.Unity(), unityY = job.y.Unity();
    std::vector<BYTE> snapshotBytes;
    Surface snapshot;
    const Surface* src = job.src;
    const bool sameSurface = src == job.dst;
    if (sameSurface && !(unityX && unityY)) {
        snapshot = SnapshotOf(*src, snapshotBytes);
        src = &snapshot;
    }
    const int sbpp = src->format.bpp;

    // Source rows and columns of each destination pixel.
    const std::size_t count = static_cast<std::size_t>(rows.y1 - rows.y0);
    int* rowLo = buf.Take(buf.rowLo, count);
    int* rowHi = buf.Take(buf.rowHi, count);
    MapSpan(job.y, rows.y0, count, rowLo, rowHi);
    const bool rangeX = job.x.combine != Combine::kNearest && job.x.sn > job.x.dn;
    const bool rangeY = job.y.combine != Combine::kNearest && job.y.sn > job.y.dn;
    const bool orMode = job.x.combine == Combine::kOr;
    int* colLo = nullptr;
    int* colHi = nullptr;
    long long sx0 = 0;
    if (unityX) {
        sx0 = job.x.s0 + (rows.x0 - job.x.d0);
    } else {
        colLo = buf.Take(buf.colLo, n);
        colHi = buf.Take(buf.colHi, n);
        MapSpan(job.x, rows.x0, n, colLo, colHi);
    }
    const UnpackFn unpack = UnpackFor(sbpp);

    FastConverter fc(job.conv, buf.colourCache);
    u32* values = buf.Take(buf.values, n);
    u32* scratch = buf.Take(buf.scratch, n);
    // 32-bit rows are their values' bytes; other depths pack into a row of their own.
    u8* row = bpp == 32 ? reinterpret_cast<u8*>(values) : buf.Take(buf.row, nbytes + 4);
    u8* keepMask = job.keyed ? buf.Take(buf.keepMask, nbytes) : nullptr;
    u8* keep = job.keyed ? buf.Take(buf.keep, n) : nullptr;
    const PixelKernels::Span span = kernels.span[SpanOpOf(job.rop)];

    // Source values of one source row for the row's pixels, combined over the columns each
    // covers.
    auto fetch = [&](const u8* srow, u32* target) {
        if (unityX) {
            unpack(srow, sx0, n, target);
        } else if (!rangeX) {
            Gather(srow, sbpp, colLo, n, target);
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                u32 v = orMode ? 0u : 0xFFFFFFFFu;
                for (int c = colLo[i]; c < colHi[i]; ++c) {
                    const u32 one = PixelAt(srow, sbpp, c);
                    v = orMode ? (v | one) : (v & one);
                }
                target[i] = v;
            }
        }
    };

    // Rows in an order that reads every source row before it is overwritten.
    const bool upward = sameSurface && rows.y0 > rowLo[0];
    const long long step = upward ? -1 : 1;
    const long long yStart = upward ? rows.y1 - 1 : rows.y0, yEnd = upward ? rows.y0 - 1 : rows.y1;
    // The source rows of the last converted row: a destination row with the same ones (an image
    // stretched taller) reuses the packed row and mask instead of converting them again.
    int lastLo = -1, lastHi = -1;
    for (long long y = yStart; y != yEnd; y += step) {
        const int ylo = rowLo[y - rows.y0], yhi = rowHi[y - rows.y0];
        if (ylo != lastLo || yhi != lastHi) {
            lastLo = ylo;
            lastHi = yhi;
            fetch(src->Row(ylo), values);
            for (int sy = ylo + 1; rangeY && sy < yhi; ++sy) {
                fetch(src->Row(sy), scratch);
                if (orMode) {
                    for (std::size_t i = 0; i < n; ++i) values[i] |= scratch[i];
                } else {
                    for (std::size_t i = 0; i < n; ++i) values[i] &= scratch[i];
                }
            }
            if (job.keyed) {
                for (std::size_t i = 0; i < n; ++i) keep[i] = !job.IsKey(values[i]);
            }
            fc.Apply(values, n);
            if (bpp != 32) Pack(values, n, bpp, phase, row, nbytes);
            if (job.keyed) {
                PackMask(keep, n, bpp, phase, keepMask, nbytes);
                keepMask[0] &= rows.firstMask;
                keepMask[nbytes - 1] &= rows.lastMask;
            }
        }
        u8* d = rows.Row(y);
        if (job.keyed) {
            kernels.select(d, row, keepMask, nbytes);
        } else {
            RopRow(rows, span, d, row, pattern, job.rop);
        }
    }
}

}  // namespace platform::gdi::fast
