#pragma once
// The fast engine's pixel loops, written once over vectors of kBytes bytes (the compilers'
// vector extensions) and instantiated by the source of each kernel set: 16 bytes for any
// x86-64, 32 where the source is compiled for AVX2. Every function is a member of the template,
// so that two sets compiled for different instruction sets share no code. Internal.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#if defined(__clang__) && defined(__AVX2__)
#include <immintrin.h>
#endif

#include <platform/gdi/raster/internal/pixel_kernels.h>

namespace platform::gdi {

// kLaneShifts: the vectors shift each lane by its own count and pick lanes by a vector of
// indices (AVX2 does, SSE2 does not).
template <int kBytes, bool kLaneShifts>
struct PixelLoops {
    using u8 = std::uint8_t;
    using u16 = std::uint16_t;
    using u32 = std::uint32_t;
    typedef u8 Bytes __attribute__((vector_size(kBytes)));
    typedef u16 Halves __attribute__((vector_size(kBytes)));
    typedef u32 Words __attribute__((vector_size(kBytes)));
    typedef std::int32_t SignedWords __attribute__((vector_size(kBytes)));

    template <class V, class T>
    [[gnu::always_inline]] static V Load(const T* p) {
        V v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    template <class V, class T>
    [[gnu::always_inline]] static void Store(T* p, V v) {
        std::memcpy(p, &v, sizeof v);
    }
    // Every lane (or the scalar) set to v.
    template <class T, class E>
    [[gnu::always_inline]] static T Splat(E v) {
        return static_cast<T>(T{} + v);
    }

    // ---- the operations, on scalars and vectors alike ----

    struct Copy {
        template <class T>
        T operator()(T, T s, T) const {
            return s;
        }
    };
    struct Xor {
        template <class T>
        T operator()(T, T s, T d) const {
            return static_cast<T>(s ^ d);
        }
    };
    struct And {
        template <class T>
        T operator()(T, T s, T d) const {
            return static_cast<T>(s & d);
        }
    };
    struct Or {
        template <class T>
        T operator()(T, T s, T d) const {
            return static_cast<T>(s | d);
        }
    };
    struct NotSrc {
        template <class T>
        T operator()(T, T s, T) const {
            return static_cast<T>(~s);
        }
    };
    struct DstInvert {
        template <class T>
        T operator()(T, T, T d) const {
            return static_cast<T>(~d);
        }
    };
    struct Black {
        template <class T>
        T operator()(T p, T, T) const {
            return static_cast<T>(p ^ p);
        }
    };
    struct White {
        template <class T>
        T operator()(T p, T, T) const {
            return static_cast<T>(~(p ^ p));
        }
    };
    struct PatCopy {
        template <class T>
        T operator()(T p, T, T) const {
            return p;
        }
    };
    struct PatInvert {
        template <class T>
        T operator()(T p, T, T d) const {
            return static_cast<T>(p ^ d);
        }
    };
    // Any operation: bit (p << 2 | s << 1 | d) of the truth table, as a sum of its minterms.
    // The masks depend on the operation alone, so the compilers keep them out of the loops.
    struct Generic {
        u8 rop;
        template <class T>
        T operator()(T p, T s, T d) const {
            T r = p ^ p;
            for (int i = 0; i < 8; ++i) {
                const T all = static_cast<T>(~r ^ r);
                const T on = ((rop >> i) & 1) ? all : static_cast<T>(all ^ all);
                const T pp = (i & 4) ? p : static_cast<T>(~p);
                const T ss = (i & 2) ? s : static_cast<T>(~s);
                const T dd = (i & 1) ? d : static_cast<T>(~d);
                r = static_cast<T>(r | (on & pp & ss & dd));
            }
            return r;
        }
    };

    // ---- rectangles ----

    // Rows a multiple of 4 KiB apart fall into the same few cache sets, so that a sprite's
    // destination rows cannot all stay in the first-level cache; there, stores of whole 32-byte
    // vectors that miss it stall far longer than stores of their 16-byte halves (a 64 x 64 copy
    // or XOR two to four times slower, measured on Zen 5). The rectangles store in halves into
    // such rows.
    [[gnu::always_inline]] static bool Crowded(std::ptrdiff_t pitch) {
        return kBytes > 16 && (pitch & 4095) == 0;
    }
    // 64-byte vectors stall there worse again, loads and stores alike: the widest set hands such
    // rectangles to the 32-byte loops.
    using Narrower = PixelLoops<(kBytes > 32 ? 32 : kBytes), kLaneShifts>;
    static constexpr bool kNarrowsWhenCrowded = kBytes > 32;
    template <bool kHalves, class T, class V>
    [[gnu::always_inline]] static void StoreTo(T* p, V v) {
        if constexpr (kHalves && sizeof(V) > 16) {
            const auto* b = reinterpret_cast<const u8*>(&v);
            for (std::size_t k = 0; k < sizeof(V); k += 16) std::memcpy(p + k, b + k, 16);
        } else {
            Store(p, v);
        }
    }

    // Runs over the rectangle's rows two at a time: `vector(d, s, i)` gives the result for the
    // vector at byte i of a row (stored once both rows' vectors are made, so that their loads
    // are in flight together), `tail(d, s, i)` finishes a row's last bytes from i; or one at a
    // time (kOneRow), which a copy into rows that share their cache sets wants: two rows' stores
    // taking turns in one set cost it more than the loads in flight gain.
    //
    // A row of at most kWholeRowVectors vectors is made whole before any of it is stored: where
    // rows lie a little more or less than a multiple of 4 KiB apart (a 1040-pixel frame), the
    // loads of one row's destination would otherwise wait for the stores just made to the row
    // above, which their addresses resemble.
    static constexpr std::size_t kWholeRowVectors = 8;
    template <std::size_t kVectors, class V, class Vector, class Tail>
    [[gnu::always_inline]] static void WholeRows(u8* d, std::ptrdiff_t dPitch, const u8* s,
                                                 std::ptrdiff_t sPitch, std::size_t rows,
                                                 Vector vector, Tail tail) {
        for (std::size_t r = 0; r < rows; ++r, d += dPitch, s += sPitch) {
            V v[kVectors];
            for (std::size_t k = 0; k < kVectors; ++k) v[k] = vector(d, s, k * kBytes);
            for (std::size_t k = 0; k < kVectors; ++k) Store(d + k * kBytes, v[k]);
            tail(d, s, kVectors * kBytes);
        }
    }
    template <class V, class Vector, class Tail, std::size_t... kVectors>
    [[gnu::always_inline]] static bool ByWholeRows(std::index_sequence<kVectors...>, u8* d,
                                                   std::ptrdiff_t dPitch, const u8* s,
                                                   std::ptrdiff_t sPitch, std::size_t count,
                                                   std::size_t rows, Vector vector, Tail tail) {
        return ((count == kVectors + 1 &&
                 (WholeRows<kVectors + 1, V>(d, dPitch, s, sPitch, rows, vector, tail), true)) ||
                ...);
    }
    template <class V, bool kHalves, bool kOneRow = false, class Vector, class Tail>
    [[gnu::always_inline]] static void RowsStoring(u8* d, std::ptrdiff_t dPitch, const u8* s,
                                                   std::ptrdiff_t sPitch, std::size_t bytes,
                                                   std::size_t rows, Vector vector, Tail tail) {
        const std::size_t whole = bytes / kBytes * kBytes;
        if constexpr (!kHalves && !kOneRow) {
            if (ByWholeRows<V>(std::make_index_sequence<kWholeRowVectors>(), d, dPitch, s, sPitch,
                               whole / kBytes, rows, vector, tail)) {
                return;
            }
        }
        std::size_t r = 0;
        for (; !kOneRow && r + 2 <= rows; r += 2) {
            u8* d0 = d + static_cast<std::ptrdiff_t>(r) * dPitch;
            const u8* s0 = s + static_cast<std::ptrdiff_t>(r) * sPitch;
            u8* d1 = d0 + dPitch;
            const u8* s1 = s0 + sPitch;
            for (std::size_t i = 0; i < whole; i += kBytes) {
                const V a = vector(d0, s0, i), b = vector(d1, s1, i);
                StoreTo<kHalves>(d0 + i, a);
                StoreTo<kHalves>(d1 + i, b);
            }
            tail(d0, s0, whole);
            tail(d1, s1, whole);
        }
        for (; r < rows; ++r) {
            u8* d0 = d + static_cast<std::ptrdiff_t>(r) * dPitch;
            const u8* s0 = s + static_cast<std::ptrdiff_t>(r) * sPitch;
            for (std::size_t i = 0; i < whole; i += kBytes) {
                StoreTo<kHalves>(d0 + i, vector(d0, s0, i));
            }
            tail(d0, s0, whole);
        }
    }
    template <class V, class Vector, class Tail>
    [[gnu::always_inline]] static void Rows(u8* d, std::ptrdiff_t dPitch, const u8* s,
                                            std::ptrdiff_t sPitch, std::size_t bytes,
                                            std::size_t rows, Vector vector, Tail tail) {
        if (Crowded(dPitch)) {
            RowsStoring<V, true>(d, dPitch, s, sPitch, bytes, rows, vector, tail);
        } else {
            RowsStoring<V, false>(d, dPitch, s, sPitch, bytes, rows, vector, tail);
        }
    }

    template <class Op>
    static void SpanRows(u8* d, std::ptrdiff_t dPitch, const u8* s, std::ptrdiff_t sPitch,
                         const u8* p, std::size_t n, std::size_t rows, Op op) {
        Rows<Bytes>(
            d, dPitch, s, sPitch, n, rows,
            [p, op](const u8* d, const u8* s, std::size_t i) {
                return op(Load<Bytes>(p + i), Load<Bytes>(s + i), Load<Bytes>(d + i));
            },
            [p, n, op](u8* d, const u8* s, std::size_t i) {
                for (; i < n; ++i) d[i] = op(p[i], s[i], d[i]);
            });
    }
    template <class Op>
    static void Span(u8* d, std::ptrdiff_t dPitch, const u8* s, std::ptrdiff_t sPitch, const u8* p,
                     std::size_t n, std::size_t rows, u8 rop) {
        if constexpr (kNarrowsWhenCrowded) {
            if (Crowded(dPitch))
                return Narrower::template Span<Op>(d, dPitch, s, sPitch, p, n, rows, rop);
        }
        if constexpr (requires { Op{rop}; }) {
            SpanRows(d, dPitch, s, sPitch, p, n, rows, Op{rop});
        } else {
            SpanRows(d, dPitch, s, sPitch, p, n, rows, Op{});
        }
    }
    // Rows that do not overlap. Into rows a multiple of 4 KiB apart, in 16-byte stores a row at
    // a time: the C library's move stores whole vectors of 32 bytes and more, which stall there.
    // Elsewhere rows of up to kShortCopyBytes (the caller moves longer ones), a whole row at a
    // time, loaded before it is stored, with no call a row: a 64 x 64 copy ran at 1.16x memcpy
    // by a move a row, at 0.9x with 32-byte vectors and 0.7x with 64-byte ones this way; the
    // 16-byte set loses from 128-byte rows on.
    static constexpr std::size_t kShortCopyBytes = kBytes == 16 ? 64 : 256;
    static void CopyRows(u8* d, std::ptrdiff_t dPitch, const u8* s, std::ptrdiff_t sPitch,
                         std::size_t n, std::size_t rows) {
        auto load = [](const u8*, const u8* s, std::size_t i) { return Load<Bytes>(s + i); };
        // No call in the loop: it would put the loop's counts on the stack, and their loads
        // may lie 4 KiB from the stores just made.
        auto tail = [n](u8* d, const u8* s, std::size_t i) {
            for (; i + 16 <= n; i += 16) std::memcpy(d + i, s + i, 16);
            for (; i < n; ++i) d[i] = s[i];
        };
        if ((dPitch & 4095) == 0) {
            if constexpr (kNarrowsWhenCrowded) {
                return Narrower::CopyRows(d, dPitch, s, sPitch, n, rows);
            }
            RowsStoring<Bytes, true, true>(d, dPitch, s, sPitch, n, rows, load, tail);
        } else {
            RowsStoring<Bytes, false>(d, dPitch, s, sPitch, n, rows, load, tail);
        }
    }
    static void Move(u8* d, std::ptrdiff_t dPitch, const u8* s, std::ptrdiff_t sPitch, const u8*,
                     std::size_t n, std::size_t rows, u8) {
        for (std::size_t r = 0; r < rows; ++r) {
            const auto at = static_cast<std::ptrdiff_t>(r);
            std::memmove(d + at * dPitch, s + at * sPitch, n);
        }
    }

    // ---- keyed copies ----

    template <class V, class T>
    static void Keyed(u8* d, std::ptrdiff_t dPitch, const u8* s, std::ptrdiff_t sPitch,
                      std::size_t n, std::size_t rows, u32 key32) {
        if constexpr (kNarrowsWhenCrowded) {
            if (Crowded(dPitch)) {
                using N = Narrower;
                using NarrowV = std::conditional_t<
                    sizeof(T) == 4, typename N::Words,
                    std::conditional_t<sizeof(T) == 2, typename N::Halves, typename N::Bytes>>;
                return N::template Keyed<NarrowV, T>(d, dPitch, s, sPitch, n, rows, key32);
            }
        }
        const T key = static_cast<T>(key32);
        const V k = Splat<V>(key);
        Rows<V>(
            d, dPitch, s, sPitch, n * sizeof(T), rows,
            [k](const u8* d, const u8* s, std::size_t i) {
                const V sv = Load<V>(s + i), dv = Load<V>(d + i);
                const V keep = (V)(sv == k);
                return (V)((dv & keep) | (sv & ~keep));
            },
            [n, key](u8* d, const u8* s, std::size_t i) {
                for (std::size_t j = i / sizeof(T); j < n; ++j) {
                    T v;
                    std::memcpy(&v, s + j * sizeof(T), sizeof(T));
                    if (v != key) std::memcpy(d + j * sizeof(T), &v, sizeof(T));
                }
            });
    }

    // ---- 32-bit rows gathered ----

    // Where lanes can be picked by index, kLanes pixels at a time: the source pixels from column
    // c, picked by how far each column lies past c. As the columns rise by at most two a pixel,
    // a group's lie within two vectors from its first column (within one where it rises by at
    // most one: an image stretched wider). c is the group's first column, or less where the
    // vectors from there would run past the row's last readable pixel. Without picking by index
    // (SSE2), choosing among shuffles costs more than the pixels, which go one at a time.
    // Lane k of the result: lane idx[k] of v, or of a and b laid end to end. GCC picks lanes
    // by a vector of indices for any vector; clang only by constant ones, so there it is the
    // instruction itself (built only for the sets that pick lanes by index).
    template <class V>
    [[gnu::always_inline]] static V Shuffle(V v, V idx) {
#if defined(__clang__) && defined(__AVX2__)
        if constexpr (sizeof(V) == 64) {
            return (V)_mm512_permutexvar_epi32((__m512i)idx, (__m512i)v);
        } else {
            static_assert(sizeof(V) == 32);
            return (V)_mm256_permutevar8x32_epi32((__m256i)v, (__m256i)idx);
        }
#else
        return __builtin_shuffle(v, idx);
#endif
    }
    template <class V>
    [[gnu::always_inline]] static V Shuffle(V a, V b, V idx) {
#if defined(__clang__) && defined(__AVX2__)
        if constexpr (sizeof(V) == 64) {
            return (V)_mm512_permutex2var_epi32((__m512i)a, (__m512i)idx, (__m512i)b);
        } else {
            // Each index picks from both (the instruction reads its low three bits); its fourth
            // bit chooses which.
            static_assert(sizeof(V) == 32);
            const V fromA = Shuffle(a, idx), fromB = Shuffle(b, idx);
            const V takeB = (V)((idx & Splat<V>(kLanes)) != 0);
            return (fromA & ~takeB) | (fromB & takeB);
        }
#else
        return __builtin_shuffle(a, b, idx);
#endif
    }
    [[gnu::always_inline]] static Words GatherGroup(const u8* s, const int* cols,
                                                    std::size_t avail) {
        const auto first = static_cast<std::size_t>(cols[0]);
        const auto span = static_cast<std::size_t>(cols[kLanes - 1]) - first;
        const SignedWords columns = Load<SignedWords>(cols);
        if (span < kLanes) {
            const std::size_t c = std::min(first, avail - kLanes);
            return Shuffle(Load<Words>(s + 4 * c),
                           (Words)(columns - Splat<SignedWords>(static_cast<int>(c))));
        }
        if (avail >= 2 * kLanes) {
            const std::size_t c = std::min(first, avail - 2 * kLanes);
            return Shuffle(Load<Words>(s + 4 * c), Load<Words>(s + 4 * (c + kLanes)),
                           (Words)(columns - Splat<SignedWords>(static_cast<int>(c))));
        }
        u32 v[kLanes];
        for (int k = 0; k < kLanes; ++k) {
            std::memcpy(&v[k], s + 4 * static_cast<std::size_t>(cols[k]), 4);
        }
        return Load<Words>(v);
    }
    // kRows destination rows, or `rows` of them where kRows is 0.
    template <std::size_t kRows>
    [[gnu::always_inline]] static void GatherRows(u8* d, std::ptrdiff_t dPitch, std::size_t rows,
                                                  const u8* s, const int* cols, std::size_t n,
                                                  std::size_t avail) {
        const std::size_t count = kRows ? kRows : rows;
        auto put = [&](std::size_t i, const auto& v) {
            for (std::size_t r = 0; r < count; ++r) {
                Store(d + static_cast<std::ptrdiff_t>(r) * dPitch + 4 * i, v);
            }
        };
        if constexpr (kLaneShifts) {
            if (n >= kLanes && avail >= kLanes) {
                std::size_t i = 0;
                for (; i + kLanes <= n; i += kLanes) put(i, GatherGroup(s, cols + i, avail));
                // The last pixels as a group that ends at the row's end, overlapping the one
                // before.
                if (i < n) put(n - kLanes, GatherGroup(s, cols + n - kLanes, avail));
                return;
            }
        }
        // One pixel at a time into the first row, copied into the others.
        for (std::size_t i = 0; i < n; ++i) {
            std::memcpy(d + 4 * i, s + 4 * static_cast<std::size_t>(cols[i]), 4);
        }
        for (std::size_t r = 1; r < count; ++r) {
            std::memcpy(d + static_cast<std::ptrdiff_t>(r) * dPitch, d, 4 * n);
        }
    }
    // Rows of kGroups groups (the last one ending at the row's end) whose columns each lie
    // within one source vector: each group's picks and source column are worked out once for
    // all the rows and kept in registers, so that a row's only loads are its source vectors.
    // Any other load in the loop (of the column map, or of picks spilled to the stack) may wait
    // for the stores just made, whose addresses it resembles: a 64-pixel 2x stretch ran at 1.6x
    // memcpy that way, and runs at memcpy's speed this way. False where a group spans two
    // vectors. Not into rows a multiple of 4 KiB apart: there the rows miss the first-level
    // cache whatever the loop, and this one measured no faster than the general gather, at times
    // slower.
    template <std::size_t kGroups>
    [[gnu::always_inline]] static bool GatherHeld(u8* d, std::ptrdiff_t dPitch, std::size_t rows,
                                                  const u8* s, std::ptrdiff_t sPitch,
                                                  const int* rowOf, const int* cols, std::size_t n,
                                                  std::size_t avail) {
        Words pick[kGroups];
        std::size_t at[kGroups], from[kGroups];
#pragma GCC unroll 16
        for (std::size_t k = 0; k < kGroups; ++k) {
            at[k] = std::min(k * kLanes, n - kLanes);
            const auto first = static_cast<std::size_t>(cols[at[k]]);
            if (static_cast<std::size_t>(cols[at[k] + kLanes - 1]) - first >= kLanes) return false;
            from[k] = std::min(first, avail - kLanes);
            pick[k] = (Words)(Load<SignedWords>(cols + at[k]) -
                              Splat<SignedWords>(static_cast<int>(from[k])));
        }
        for (std::size_t r = 0; r < rows;) {
            std::size_t repeats = 1;
            while (r + repeats < rows && rowOf[r + repeats] == rowOf[r]) ++repeats;
            u8* to = d + static_cast<std::ptrdiff_t>(r) * dPitch;
            const u8* row = s + static_cast<std::ptrdiff_t>(rowOf[r]) * sPitch;
#pragma GCC unroll 16
            for (std::size_t k = 0; k < kGroups; ++k) {
                const Words v = Shuffle(Load<Words>(row + 4 * from[k]), pick[k]);
                for (std::size_t i = 0; i < repeats; ++i) {
                    Store(to + static_cast<std::ptrdiff_t>(i) * dPitch + 4 * at[k], v);
                }
            }
            r += repeats;
        }
        return true;
    }
    // Up to kHeldGroups groups a row go through GatherHeld: eight picks leave registers for the
    // loop's own values with 32-byte vectors too (64 pixels there, 128 with 64-byte ones).
    static constexpr std::size_t kHeldGroups = 8;
    template <std::size_t... kGroups>
    [[gnu::always_inline]] static bool ByHeldGroups(std::index_sequence<kGroups...>, u8* d,
                                                    std::ptrdiff_t dPitch, std::size_t rows,
                                                    const u8* s, std::ptrdiff_t sPitch,
                                                    const int* rowOf, const int* cols,
                                                    std::size_t n, std::size_t avail) {
        const std::size_t groups = (n + kLanes - 1) / kLanes;
        return ((groups == kGroups + 1 &&
                 GatherHeld<kGroups + 1>(d, dPitch, rows, s, sPitch, rowOf, cols, n, avail)) ||
                ...);
    }
    static void Gather32(u8* d, std::ptrdiff_t dPitch, std::size_t rows, const u8* s,
                         std::ptrdiff_t sPitch, const int* rowOf, const int* cols, std::size_t n,
                         std::size_t avail) {
        if constexpr (kLaneShifts) {
            if (n >= kLanes && avail >= kLanes && !Crowded(dPitch) &&
                ByHeldGroups(std::make_index_sequence<kHeldGroups>(), d, dPitch, rows, s, sPitch,
                             rowOf, cols, n, avail)) {
                return;
            }
        }
        for (std::size_t r = 0; r < rows;) {
            std::size_t repeats = 1;
            while (r + repeats < rows && rowOf[r + repeats] == rowOf[r]) ++repeats;
            u8* to = d + static_cast<std::ptrdiff_t>(r) * dPitch;
            const u8* from = s + static_cast<std::ptrdiff_t>(rowOf[r]) * sPitch;
            // One and two rows (an image stretched up to twice its height) with their stores
            // unrolled.
            if (repeats == 1) {
                GatherRows<1>(to, dPitch, repeats, from, cols, n, avail);
            } else if (repeats == 2) {
                GatherRows<2>(to, dPitch, repeats, from, cols, n, avail);
            } else {
                GatherRows<0>(to, dPitch, repeats, from, cols, n, avail);
            }
            r += repeats;
        }
    }

    static void Select(u8* __restrict d, const u8* __restrict s, const u8* __restrict m,
                       std::size_t n) {
        std::size_t i = 0;
        for (; i + kBytes <= n; i += kBytes) {
            const Bytes mv = Load<Bytes>(m + i);
            Store(d + i, (Bytes)((Load<Bytes>(d + i) & ~mv) | (Load<Bytes>(s + i) & mv)));
        }
        for (; i < n; ++i) d[i] = static_cast<u8>((d[i] & ~m[i]) | (s[i] & m[i]));
    }

    // ---- monochrome into 32 bits ----

    // Thirty-two pixels at a time: their bits, first pixel in bit 31, spread over every lane;
    // lane k of group g then picks bit 31 - (g * lanes + k): shifted into the sign bit, which
    // chooses between the two values, where lanes shift by counts of their own, else tested
    // with a mask.
    static constexpr int kLanes = kBytes / 4, kGroups = 32 / kLanes;
    struct MonoValues {
        Words pick[kGroups];  // shift counts, or test masks
        Words v0, v1, vx, vp;
    };
    [[gnu::always_inline]] static Words MonoPick(Words wv, int g, const MonoValues& m) {
        if constexpr (kLaneShifts) {
            return (SignedWords)(wv << m.pick[g]) < 0 ? m.v1 : m.v0;
        } else {
            return m.v0 ^ (m.vx & (Words)((wv & m.pick[g]) != 0));
        }
    }
    template <class Op>
    [[gnu::always_inline]] static void MonoWord(u8* d, u32 w, int groups, const MonoValues& m,
                                                Op op) {
        const Words wv = Splat<Words>(w);
        for (int g = 0; g < groups; ++g) {
            u8* at = d + 4 * g * kLanes;
            Store(at, op(m.vp, MonoPick(wv, g, m), Load<Words>(at)));
        }
    }
    // The same for two rows at once, both rows' loads before their stores (as Rows does).
    template <class Op>
    [[gnu::always_inline]] static void MonoWords(u8* d0, u32 w0, u8* d1, u32 w1,
                                                 const MonoValues& m, Op op) {
        const Words wv0 = Splat<Words>(w0), wv1 = Splat<Words>(w1);
        for (int g = 0; g < kGroups; ++g) {
            u8* at0 = d0 + 4 * g * kLanes;
            u8* at1 = d1 + 4 * g * kLanes;
            const Words a = op(m.vp, MonoPick(wv0, g, m), Load<Words>(at0));
            const Words b = op(m.vp, MonoPick(wv1, g, m), Load<Words>(at1));
            Store(at0, a);
            Store(at1, b);
        }
    }
    // The bits of `bytes` bytes' worth of pixels from pixel 8j of a row whose bits start `shift`
    // bits in, first pixel in bit 31. With a shift they straddle one byte more, which still
    // holds a pixel of the run (the last one asked for lies in it).
    [[gnu::always_inline]] static u32 MonoWordAt(const u8* bits, unsigned shift, std::size_t j,
                                                 int bytes) {
        u32 w = bits[j] << 24;
        if (bytes == 4) {
            std::memcpy(&w, bits + j, 4);
            w = __builtin_bswap32(w);
        } else if (bytes == 2) {
            w |= u32{bits[j + 1]} << 16;
        }
        if (shift != 0)
            w = (w << shift) | ((u32{bits[j + bytes]} >> (8 - shift)) << (32 - 8 * bytes));
        return w;
    }
    // One row's pixels from the first that is not a multiple of 32: eight at a time (or a
    // vector's worth, where that is more), then one at a time.
    static constexpr int kTailStep = kLanes > 8 ? kLanes : 8;
    template <class Op>
    static void MonoTail(u8* d, const u8* bits, unsigned shift, std::size_t i, std::size_t n,
                         u32 m0, u32 m1, u32 p, const MonoValues& m, Op op) {
        for (; i + kTailStep <= n; i += kTailStep) {
            MonoWord(d + 4 * i, MonoWordAt(bits, shift, i / 8, kTailStep / 8), kTailStep / kLanes,
                     m, op);
        }
        for (; i < n; ++i) {
            const std::size_t q = shift + i;
            const u32 s = ((bits[q >> 3] >> (7 - (q & 7))) & 1u) ? m1 : m0;
            u32 v;
            std::memcpy(&v, d + 4 * i, 4);
            v = op(p, s, v);
            std::memcpy(d + 4 * i, &v, 4);
        }
    }
    template <class Op>
    static void MonoRows(u8* d, std::ptrdiff_t dPitch, const u8* bits, std::ptrdiff_t bitsPitch,
                         unsigned shift, std::size_t n, std::size_t rows, u32 m0, u32 m1, u32 p,
                         Op op) {
        MonoValues m;
        for (int g = 0; g < kGroups; ++g) {
            for (int k = 0; k < kLanes; ++k) {
                const u32 bit = static_cast<u32>(g * kLanes + k);
                m.pick[g][k] = kLaneShifts ? bit : 0x80000000u >> bit;
            }
        }
        m.v0 = Splat<Words>(m0), m.v1 = Splat<Words>(m1), m.vx = Splat<Words>(m0 ^ m1);
        m.vp = Splat<Words>(p);
        const std::size_t whole = n / 32 * 32;
        // Two rows at a time, as Rows does.
        std::size_t r = 0;
        for (; r + 2 <= rows; r += 2) {
            u8* d0 = d + static_cast<std::ptrdiff_t>(r) * dPitch;
            const u8* b0 = bits + static_cast<std::ptrdiff_t>(r) * bitsPitch;
            u8* d1 = d0 + dPitch;
            const u8* b1 = b0 + bitsPitch;
            for (std::size_t i = 0; i < whole; i += 32) {
                MonoWords(d0 + 4 * i, MonoWordAt(b0, shift, i / 8, 4), d1 + 4 * i,
                          MonoWordAt(b1, shift, i / 8, 4), m, op);
            }
            if (whole < n) {
                MonoTail(d0, b0, shift, whole, n, m0, m1, p, m, op);
                MonoTail(d1, b1, shift, whole, n, m0, m1, p, m, op);
            }
        }
        if (r < rows) {
            u8* d0 = d + static_cast<std::ptrdiff_t>(r) * dPitch;
            const u8* b0 = bits + static_cast<std::ptrdiff_t>(r) * bitsPitch;
            for (std::size_t i = 0; i < whole; i += 32) {
                MonoWord(d0 + 4 * i, MonoWordAt(b0, shift, i / 8, 4), kGroups, m, op);
            }
            MonoTail(d0, b0, shift, whole, n, m0, m1, p, m, op);
        }
    }
    template <class Op>
    static void Mono32(u8* d, std::ptrdiff_t dPitch, const u8* bits, std::ptrdiff_t bitsPitch,
                       unsigned shift, std::size_t n, std::size_t rows, u32 m0, u32 m1, u32 p,
                       u8 rop) {
        if constexpr (kNarrowsWhenCrowded) {
            if (Crowded(dPitch)) {
                return Narrower::template Mono32<Op>(d, dPitch, bits, bitsPitch, shift, n, rows, m0,
                                                     m1, p, rop);
            }
        }
        if constexpr (requires { Op{rop}; }) {
            MonoRows(d, dPitch, bits, bitsPitch, shift, n, rows, m0, m1, p, Op{rop});
        } else {
            MonoRows(d, dPitch, bits, bitsPitch, shift, n, rows, m0, m1, p, Op{});
        }
    }

    static constexpr PixelKernels Table(const char* name) {
        return PixelKernels{
            name,
            {&Move, &Span<Xor>, &Span<And>, &Span<Or>, &Span<NotSrc>, &Span<DstInvert>,
             &Span<Black>, &Span<White>, &Span<PatCopy>, &Span<PatInvert>, &Span<Generic>},
            &Keyed<Words, u32>,
            &Keyed<Halves, u16>,
            &Keyed<Bytes, u8>,
            &Gather32,
            &CopyRows,
            kShortCopyBytes,
            &Select,
            // Operations without a source never have a monochrome one to expand.
            {&Mono32<Copy>, &Mono32<Xor>, &Mono32<And>, &Mono32<Or>, &Mono32<NotSrc>, nullptr,
             nullptr, nullptr, nullptr, nullptr, &Mono32<Generic>},
        };
    }
};

}  // namespace platform::gdi
