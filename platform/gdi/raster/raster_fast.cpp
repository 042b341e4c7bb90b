// The fast engine. Every destination row is produced as bytes in the destination's own layout,
// aligned with the destination's bit position, so that one byte-wise raster-operation loop (with
// masked edge bytes for 1- and 4-bit pixels) serves every format. Source rows in the destination's
// format are used in place; others are unpacked into 32-bit values, combined, converted and
// packed again. The loops keep branches out of their bodies so that the compiler vectorises them.
#include <platform/gdi/raster/internal/raster.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace platform::gdi {
namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

// ---- raster operations over bytes ----

template <class Op>
void RopBytes(u8* __restrict d, const u8* __restrict s, const u8* __restrict p, std::size_t n,
              Op op) {
    for (std::size_t i = 0; i < n; ++i) d[i] = op(p[i], s[i], d[i]);
}

void GenericRopBytes(u8* __restrict d, const u8* __restrict s, const u8* __restrict p,
                     std::size_t n, BYTE rop) {
    u8 m[8];
    for (int i = 0; i < 8; ++i) m[i] = static_cast<u8>(0u - ((rop >> i) & 1u));
    for (std::size_t i = 0; i < n; ++i) {
        const u8 pp = p[i], ss = s[i], dd = d[i];
        d[i] = static_cast<u8>((m[0] & ~pp & ~ss & ~dd) | (m[1] & ~pp & ~ss & dd) |
                               (m[2] & ~pp & ss & ~dd) | (m[3] & ~pp & ss & dd) |
                               (m[4] & pp & ~ss & ~dd) | (m[5] & pp & ~ss & dd) |
                               (m[6] & pp & ss & ~dd) | (m[7] & pp & ss & dd));
    }
}

void RopSpan(u8* d, const u8* s, const u8* p, std::size_t n, BYTE rop) {
    switch (rop) {
        case 0xCC:
            std::memmove(d, s, n);
            break;
        case 0x66:
            RopBytes(d, s, p, n, [](u8, u8 s, u8 d) -> u8 { return s ^ d; });
            break;
        case 0x88:
            RopBytes(d, s, p, n, [](u8, u8 s, u8 d) -> u8 { return s & d; });
            break;
        case 0xEE:
            RopBytes(d, s, p, n, [](u8, u8 s, u8 d) -> u8 { return s | d; });
            break;
        case 0x33:
            RopBytes(d, s, p, n, [](u8, u8 s, u8) -> u8 { return ~s; });
            break;
        case 0x55:
            RopBytes(d, s, p, n, [](u8, u8, u8 d) -> u8 { return ~d; });
            break;
        case 0x00:
            std::memset(d, 0, n);
            break;
        case 0xFF:
            std::memset(d, 0xFF, n);
            break;
        case 0xF0:
            std::memcpy(d, p, n);
            break;
        case 0x5A:
            RopBytes(d, s, p, n, [](u8 p, u8, u8 d) -> u8 { return p ^ d; });
            break;
        default:
            GenericRopBytes(d, s, p, n, rop);
            break;
    }
}

// One row: n bytes with the first and last bytes masked (partial 1- and 4-bit pixels).
void RopRow(u8* d, const u8* s, const u8* p, std::size_t n, u8 firstMask, u8 lastMask, BYTE rop) {
    auto edge = [rop](u8* d, const u8* s, const u8* p, u8 mask) {
        const u8 r = static_cast<u8>(Rop3(rop, *p, *s, *d));
        *d = static_cast<u8>((*d & ~mask) | (r & mask));
    };
    if (n == 1) {
        edge(d, s, p, firstMask & lastMask);
        return;
    }
    std::size_t begin = 0, end = n;
    if (firstMask != 0xFF) {
        edge(d, s, p, firstMask);
        begin = 1;
    }
    if (lastMask != 0xFF) {
        edge(d + n - 1, s + n - 1, p + n - 1, lastMask);
        end = n - 1;
    }
    if (end > begin) RopSpan(d + begin, s + begin, p + begin, end - begin, rop);
}

// Keyed copy: where mask bits are set take s, elsewhere keep d.
void SelectBytes(u8* __restrict d, const u8* __restrict s, const u8* __restrict m, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<u8>((d[i] & ~m[i]) | (s[i] & m[i]));
}

template <class T>
void KeyedCopy(T* __restrict d, const T* __restrict s, std::size_t n, T key) {
    for (std::size_t i = 0; i < n; ++i) d[i] = s[i] == key ? d[i] : s[i];
}

// ---- unpacking and packing ----

u32 Load24(const u8* p) {
    return p[0] | (u32{p[1]} << 8) | (u32{p[2]} << 16);
}

// Source pixels [x, x + n) of a row into 32-bit values.
void Unpack(const u8* row, int bpp, long long x, std::size_t n, u32* out) {
    switch (bpp) {
        case 1:
            for (std::size_t i = 0; i < n; ++i) {
                const long long q = x + static_cast<long long>(i);
                out[i] = (row[q >> 3] >> (7 - (q & 7))) & 1u;
            }
            break;
        case 4:
            for (std::size_t i = 0; i < n; ++i) {
                const long long q = x + static_cast<long long>(i);
                out[i] = (row[q >> 1] >> ((q & 1) ? 0 : 4)) & 0xFu;
            }
            break;
        case 8:
            for (std::size_t i = 0; i < n; ++i) out[i] = row[x + static_cast<long long>(i)];
            break;
        case 16: {
            const u8* r = row + 2 * x;
            for (std::size_t i = 0; i < n; ++i) {
                u16 v;
                std::memcpy(&v, r + 2 * i, 2);
                out[i] = v;
            }
            break;
        }
        case 24:
            for (std::size_t i = 0; i < n; ++i)
                out[i] = Load24(row + 3 * (x + static_cast<long long>(i)));
            break;
        default:
            std::memcpy(out, row + 4 * x, 4 * n);
            break;
    }
}

// Source pixels at the given columns into 32-bit values.
void Gather(const u8* row, int bpp, const int* cols, std::size_t n, u32* out) {
    switch (bpp) {
        case 1:
            for (std::size_t i = 0; i < n; ++i)
                out[i] = (row[cols[i] >> 3] >> (7 - (cols[i] & 7))) & 1u;
            break;
        case 4:
            for (std::size_t i = 0; i < n; ++i)
                out[i] = (row[cols[i] >> 1] >> ((cols[i] & 1) ? 0 : 4)) & 0xFu;
            break;
        case 8:
            for (std::size_t i = 0; i < n; ++i) out[i] = row[cols[i]];
            break;
        case 16:
            for (std::size_t i = 0; i < n; ++i) {
                u16 v;
                std::memcpy(&v, row + 2 * static_cast<std::size_t>(cols[i]), 2);
                out[i] = v;
            }
            break;
        case 24:
            for (std::size_t i = 0; i < n; ++i)
                out[i] = Load24(row + 3 * static_cast<std::size_t>(cols[i]));
            break;
        default: {
            const u32* r = reinterpret_cast<const u32*>(row);
            for (std::size_t i = 0; i < n; ++i) std::memcpy(&out[i], r + cols[i], 4);
            break;
        }
    }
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
    using CacheEntry = std::pair<u32, u32>;
    static constexpr std::size_t kCacheSlots = 4096;

    const Converter& conv;
    bool useLut = false;
    std::array<u32, 256> lut;  // indexed and monochrome sources; only 2^bpp entries are set
    // Direct colour into an indexed format: nearest-colour searches remembered by value.
    CacheEntry* cache = nullptr;

    FastConverter(const Converter& c, std::vector<CacheEntry>& cacheStore) : conv(c) {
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
        switch (conv.kind) {
            case Converter::kIdentity:
                return;
            case Converter::kColourToMono:
                if (!useLut) {
                    const u32 bk = conv.srcBk;
                    for (std::size_t i = 0; i < n; ++i) v[i] = v[i] == bk ? 1u : 0u;
                    return;
                }
                break;
            default:
                break;
        }
        if (useLut) {
            for (std::size_t i = 0; i < n; ++i) v[i] = lut[v[i]];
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

// The four 32-bit values of every 4-bit group of monochrome pixels (most significant bit first):
// each source byte then becomes two 16-byte copies. Left unset until Fill, so that a blit that
// needs no table pays nothing for it.
struct MonoNibbles {
    u32 values[16][4];
    void Fill(u32 m0, u32 m1) {
        for (u32 v = 0; v < 16; ++v) {
            for (int k = 0; k < 4; ++k) values[v][k] = ((v >> (3 - k)) & 1u) ? m1 : m0;
        }
    }
};

// Monochrome pixels [x, x + n) of a row as 32-bit values: 0 bits become m0, 1 bits m1.
void ExpandMono32(const u8* row, long long x, std::size_t n, const MonoNibbles& nibbles,
                  u8* aligned, u32* out) {
    const u8* bits = row + (x >> 3);
    const int shift = static_cast<int>(x & 7);
    const std::size_t bytes = (n + 7) / 8;
    if (shift != 0) {
        // Realign so that pixel x is the top bit of a byte; the last byte reads no further than
        // the last pixel needed.
        const std::size_t last = static_cast<std::size_t>((shift + n - 1) >> 3);
        for (std::size_t j = 0; j < bytes; ++j) {
            const u8 next = j + 1 <= last ? bits[j + 1] : u8{0};
            aligned[j] = static_cast<u8>((bits[j] << shift) | (next >> (8 - shift)));
        }
        bits = aligned;
    }
    const std::size_t whole = n / 8;
    for (std::size_t j = 0; j < whole; ++j) {
        const u32 b = bits[j];
        std::memcpy(out + 8 * j, nibbles.values[b >> 4], 16);
        std::memcpy(out + 8 * j + 4, nibbles.values[b & 15], 16);
    }
    for (std::size_t i = whole * 8; i < n; ++i) {
        out[i] = nibbles.values[(bits[i >> 3] >> (7 - (i & 7))) & 1u][3];
    }
}

// ---- source coordinates ----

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

// What Axis::Map gives for destination pixels [first, first + count), all of which have a
// source (DestinationSpan made sure of that), without a division per pixel.
void MapSpan(const Axis& a, long long first, std::size_t count, int* lo, int* hi) {
    if (a.Unity()) {
        const long long s = a.s0 + (first - a.d0);
        for (std::size_t k = 0; k < count; ++k) {
            lo[k] = static_cast<int>(s + static_cast<long long>(k));
            hi[k] = lo[k] + 1;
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

// DestinationSpan with the common unscaled case worked out directly.
void Span(const Axis& a, long long lo, long long hi, bool hasSource, long long& first,
          long long& last) {
    if (!hasSource || !a.Unity()) {
        DestinationSpan(a, lo, hi, hasSource, first, last);
        return;
    }
    // Source pixel s0 + (d - d0) must lie in [0, limit).
    first = std::max({a.d0, lo, a.d0 - a.s0});
    last = std::min({a.d0 + a.dn, hi, a.d0 - a.s0 + a.limit});
}

// Row buffers kept between calls on each thread, so that small blits allocate nothing; large
// ones are given back afterwards.
struct Buffers {
    static constexpr std::size_t kKeptBytes = std::size_t{1} << 18;

    std::vector<u32> values, scratch;
    std::vector<int> colLo, colHi, rowLo, rowHi;
    std::vector<u8> pattern, row, keep, keepMask, aligned;
    std::vector<FastConverter::CacheEntry> colourCache;
    bool large = false;  // some buffer has grown past kKeptBytes since the last trim

    template <class T>
    T* Take(std::vector<T>& v, std::size_t n) {
        if (v.size() < n) {
            v.resize(n);
            if (n * sizeof(T) > kKeptBytes) large = true;
        }
        return v.data();
    }
    template <class T>
    static void Trim(std::vector<T>& v) {
        if (v.size() * sizeof(T) > kKeptBytes) std::vector<T>().swap(v);
    }
    void TrimLarge() {
        if (!large) return;
        large = false;
        Trim(values), Trim(scratch), Trim(colLo), Trim(colHi), Trim(rowLo), Trim(rowHi);
        Trim(pattern), Trim(row), Trim(keep), Trim(keepMask), Trim(aligned);
    }
};

struct BufferLease {
    Buffers& b;
    ~BufferLease() { b.TrimLarge(); }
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

// Out of line so that a blit resolves the thread-local address once: inlined, every use of a
// thread_local with a constructor goes through the TLS resolver again.
[[gnu::noinline]] Buffers& ThreadBuffers() {
    static thread_local Buffers buffers;
    return buffers;
}

}  // namespace

void RunFast(const RasterJob& job) {
    const Surface& dst = *job.dst;
    const bool hasSource = job.src != nullptr;
    long long x0, x1, y0, y1;
    Span(job.x, job.area.left, job.area.right, hasSource, x0, x1);
    Span(job.y, job.area.top, job.area.bottom, hasSource, y0, y1);
    if (x0 >= x1 || y0 >= y1) return;

    Buffers& buf = ThreadBuffers();
    const BufferLease lease{buf};
    const int bpp = dst.format.bpp;
    const std::size_t n = static_cast<std::size_t>(x1 - x0);
    const long long firstBit = x0 * bpp;
    const int phase = static_cast<int>(firstBit & 7);
    const std::size_t byteStart = static_cast<std::size_t>(firstBit >> 3);
    const std::size_t nbytes = (static_cast<std::size_t>(phase) + n * bpp + 7) / 8;
    const u8 firstMask = static_cast<u8>(0xFFu >> phase);
    const int endBits = static_cast<int>((phase + n * bpp) & 7);
    const u8 lastMask = endBits ? static_cast<u8>(0xFFu << (8 - endBits)) : u8{0xFF};

    // The brush as a row of destination bytes (left as it is when the operation takes none:
    // the result does not depend on it then).
    u8* pattern = buf.Take(buf.pattern, nbytes);
    if (RopUsesPattern(job.rop)) {
        u32* p = buf.Take(buf.values, n);
        std::fill(p, p + n, job.pattern & PixelMask(bpp));
        Pack(p, n, bpp, phase, pattern, nbytes);
    }

    if (!hasSource) {
        for (long long y = y0; y < y1; ++y) {
            RopRow(dst.Row(static_cast<int>(y)) + byteStart, pattern, pattern, nbytes, firstMask,
                   lastMask, job.rop);
        }
        return;
    }

    const bool unityX = job.x.Unity(), unityY = job.y.Unity();
    std::vector<BYTE> snapshotBytes;
    Surface snapshot;
    const Surface* src = job.src;
    const bool sameSurface = src == job.dst;
    // Overlapping copies within one bitmap: plain offsets are handled by the row order and the
    // row buffer below; anything stretched reads from a copy.
    if (sameSurface && !(unityX && unityY)) {
        snapshot = SnapshotOf(*src, snapshotBytes);
        src = &snapshot;
    }
    const int sbpp = src->format.bpp;

    // Source rows and columns of each destination pixel.
    const std::size_t rows = static_cast<std::size_t>(y1 - y0);
    int* rowLo = buf.Take(buf.rowLo, rows);
    int* rowHi = buf.Take(buf.rowHi, rows);
    MapSpan(job.y, y0, rows, rowLo, rowHi);
    const bool rangeX = job.x.combine != Combine::kNearest && job.x.sn > job.x.dn;
    const bool rangeY = job.y.combine != Combine::kNearest && job.y.sn > job.y.dn;
    const bool orMode = job.x.combine == Combine::kOr;
    int* colLo = nullptr;
    int* colHi = nullptr;
    long long sx0;
    if (unityX) {
        sx0 = job.x.s0 + (x0 - job.x.d0);
    } else {
        colLo = buf.Take(buf.colLo, n);
        colHi = buf.Take(buf.colHi, n);
        MapSpan(job.x, x0, n, colLo, colHi);
        sx0 = colLo[0];
    }

    const bool identity = job.conv.kind == Converter::kIdentity;
    const bool srcPhaseOk = sbpp >= 8 || ((sx0 * sbpp) & 7) == phase;
    // Rows used as they lie in the source: same format, same bit position, one source row each.
    const bool inPlace = identity && unityX && !rangeY && srcPhaseOk;
    // Whole bytes copied unchanged: the common sprite copy skips the per-row dispatch.
    const bool plainCopy = job.rop == 0xCC && firstMask == 0xFF && lastMask == 0xFF;
    // Monochrome into 32 bits, unscaled: bits expand straight into destination values.
    const bool expandMono = unityX && !rangeY && job.conv.kind == Converter::kMonoToColour &&
                            sbpp == 1 && bpp == 32 && !job.keyed;

    FastConverter fc(job.conv, buf.colourCache);
    u32* values = buf.Take(buf.values, n);
    u32* scratch = buf.Take(buf.scratch, n);
    // 32-bit rows are their values' bytes; other depths pack into a row of their own.
    u8* row = bpp == 32 ? reinterpret_cast<u8*>(values) : buf.Take(buf.row, nbytes + 4);
    u8* copyRow = buf.Take(buf.row, nbytes + 4);  // in-place rows only: may share `row`
    u8* keepMask = job.keyed ? buf.Take(buf.keepMask, nbytes) : nullptr;
    u8* keep = job.keyed ? buf.Take(buf.keep, n) : nullptr;
    u8* aligned = expandMono ? buf.Take(buf.aligned, n / 8 + 2) : nullptr;
    MonoNibbles nibbles;
    if (expandMono) nibbles.Fill(job.conv.mono0, job.conv.mono1);

    // Rows in an order that reads every source row before it is overwritten.
    const long long sy0 = rowLo[0];
    const bool upward = sameSurface && y0 > sy0;
    const long long step = upward ? -1 : 1;
    const long long yStart = upward ? y1 - 1 : y0, yEnd = upward ? y0 - 1 : y1;
    // The source rows of the last converted row: a destination row with the same ones (an image
    // stretched taller) reuses the packed row and mask instead of converting them again.
    int lastLo = -1, lastHi = -1;
    // Row addresses from locals: the stores through each row would otherwise make the compiler
    // load the destination's fields again for every row.
    u8* const dstFirst = dst.row0 + byteStart;
    const std::ptrdiff_t dstPitch = dst.pitch;

    for (long long y = yStart; y != yEnd; y += step) {
        const int ylo = rowLo[y - y0], yhi = rowHi[y - y0];
        u8* d = dstFirst + static_cast<std::ptrdiff_t>(y) * dstPitch;

        if (inPlace) {
            const u8* s = src->Row(ylo) + static_cast<std::size_t>((sx0 * sbpp) >> 3);
            // Within one bitmap the row may overlap its source: only a plain copy (memmove)
            // copes with that by itself.
            if (sameSurface && (job.rop != 0xCC || job.keyed)) {
                std::memcpy(copyRow, s, nbytes);
                s = copyRow;
            }
            if (job.keyed) {
                if (bpp == 32) {
                    KeyedCopy(reinterpret_cast<u32*>(d), reinterpret_cast<const u32*>(s), n,
                              job.key);
                    continue;
                }
                if (bpp == 16 || bpp == 8) {
                    // Whole bytes per pixel: a typed select keeps it one pass.
                    if (bpp == 16) {
                        KeyedCopy(reinterpret_cast<u16*>(d), reinterpret_cast<const u16*>(s), n,
                                  static_cast<u16>(job.key));
                    } else {
                        KeyedCopy(d, s, n, static_cast<u8>(job.key));
                    }
                    continue;
                }
                Unpack(src->Row(ylo), sbpp, sx0, n, values);
                for (std::size_t i = 0; i < n; ++i) keep[i] = !job.IsKey(values[i]);
                PackMask(keep, n, bpp, phase, keepMask, nbytes);
                keepMask[0] &= firstMask;
                keepMask[nbytes - 1] &= lastMask;
                SelectBytes(d, s, keepMask, nbytes);
                continue;
            }
            if (plainCopy) {
                std::memmove(d, s, nbytes);
            } else {
                RopRow(d, s, pattern, nbytes, firstMask, lastMask, job.rop);
            }
            continue;
        }

        if (ylo != lastLo || yhi != lastHi) {
            lastLo = ylo;
            lastHi = yhi;
            if (expandMono) {
                ExpandMono32(src->Row(ylo), sx0, n, nibbles, aligned, values);
            } else {
                // Source values for the row, combined over the rows and columns each pixel
                // covers.
                const u32 neutral = orMode ? 0u : 0xFFFFFFFFu;
                for (int sy = ylo; sy < (rangeY ? yhi : ylo + 1); ++sy) {
                    const u8* srow = src->Row(sy);
                    u32* target = (sy == ylo) ? values : scratch;
                    if (unityX) {
                        Unpack(srow, sbpp, sx0, n, target);
                    } else if (!rangeX) {
                        Gather(srow, sbpp, colLo, n, target);
                    } else {
                        for (std::size_t i = 0; i < n; ++i) {
                            u32 v = neutral;
                            for (int c = colLo[i]; c < colHi[i]; ++c) {
                                u32 one;
                                Gather(srow, sbpp, &c, 1, &one);
                                v = orMode ? (v | one) : (v & one);
                            }
                            target[i] = v;
                        }
                    }
                    if (sy != ylo) {
                        if (orMode) {
                            for (std::size_t i = 0; i < n; ++i) values[i] |= scratch[i];
                        } else {
                            for (std::size_t i = 0; i < n; ++i) values[i] &= scratch[i];
                        }
                    }
                }
                if (job.keyed) {
                    for (std::size_t i = 0; i < n; ++i) keep[i] = !job.IsKey(values[i]);
                }
                fc.Apply(values, n);
            }
            if (bpp != 32) Pack(values, n, bpp, phase, row, nbytes);
            if (job.keyed) {
                PackMask(keep, n, bpp, phase, keepMask, nbytes);
                keepMask[0] &= firstMask;
                keepMask[nbytes - 1] &= lastMask;
            }
        }
        if (job.keyed) {
            SelectBytes(d, row, keepMask, nbytes);
        } else {
            RopRow(d, row, pattern, nbytes, firstMask, lastMask, job.rop);
        }
    }
}

}  // namespace platform::gdi
