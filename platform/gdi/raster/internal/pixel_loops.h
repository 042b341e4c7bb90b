#pragma once
// The fast engine's pixel loops, written once over vectors of kBytes bytes (the compilers'
// vector extensions) and instantiated by the source of each kernel set: 16 bytes for any
// x86-64, 32 where the source is compiled for AVX2. Every function is a member of the template,
// so that two sets compiled for different instruction sets share no code. Internal.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <platform/gdi/raster/internal/pixel_kernels.h>

namespace platform::gdi {

template <int kBytes>
struct PixelLoops {
    using u8 = std::uint8_t;
    using u16 = std::uint16_t;
    using u32 = std::uint32_t;
    typedef u8 Bytes __attribute__((vector_size(kBytes)));
    typedef u16 Halves __attribute__((vector_size(kBytes)));
    typedef u32 Words __attribute__((vector_size(kBytes)));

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

    // ---- byte spans ----

    template <class Op>
    static void SpanLoop(u8* __restrict d, const u8* __restrict s, const u8* __restrict p,
                         std::size_t n, Op op) {
        std::size_t i = 0;
        for (; i + kBytes <= n; i += kBytes) {
            Store(d + i, op(Load<Bytes>(p + i), Load<Bytes>(s + i), Load<Bytes>(d + i)));
        }
        for (; i < n; ++i) d[i] = op(p[i], s[i], d[i]);
    }
    template <class Op>
    static void Span(u8* d, const u8* s, const u8* p, std::size_t n, u8 rop) {
        if constexpr (requires { Op{rop}; }) {
            SpanLoop(d, s, p, n, Op{rop});
        } else {
            SpanLoop(d, s, p, n, Op{});
        }
    }
    static void Move(u8* d, const u8* s, const u8*, std::size_t n, u8) { std::memmove(d, s, n); }

    // ---- keyed copies ----

    template <class V, class T>
    static void Keyed(T* __restrict d, const T* __restrict s, std::size_t n, T key) {
        constexpr std::size_t kLanes = kBytes / sizeof(T);
        const V k = Splat<V>(key);
        std::size_t i = 0;
        for (; i + kLanes <= n; i += kLanes) {
            const V sv = Load<V>(s + i), dv = Load<V>(d + i);
            const V keep = (V)(sv == k);
            Store(d + i, (V)((dv & keep) | (sv & ~keep)));
        }
        for (; i < n; ++i) d[i] = s[i] == key ? d[i] : s[i];
    }
    static void Keyed32(u32* d, const u32* s, std::size_t n, u32 key) {
        Keyed<Words>(d, s, n, key);
    }
    static void Keyed16(u16* d, const u16* s, std::size_t n, u16 key) {
        Keyed<Halves>(d, s, n, key);
    }
    static void Keyed8(u8* d, const u8* s, std::size_t n, u8 key) { Keyed<Bytes>(d, s, n, key); }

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

    // Eight pixels from the bits of `b` (most significant first), one vector of lanes after
    // another: lane k of group g is bit 7 - (g * lanes + k).
    template <class Op>
    [[gnu::always_inline]] static void MonoByte(u32* d, u32 b, const Words* select, Words v0,
                                                Words vx, Words vp, Op op) {
        constexpr int kLanes = kBytes / 4, kGroups = 8 / kLanes;
        const Words bv = Splat<Words>(b);
        for (int g = 0; g < kGroups; ++g) {
            const Words on = (Words)((bv & select[g]) != 0);
            u32* at = d + g * kLanes;
            Store(at, op(vp, (Words)(v0 ^ (vx & on)), Load<Words>(at)));
        }
    }
    template <class Op>
    static void MonoLoop(u32* __restrict d, const u8* __restrict bits, unsigned shift,
                         std::size_t n, u32 m0, u32 m1, u32 p, Op op) {
        constexpr int kLanes = kBytes / 4, kGroups = 8 / kLanes;
        Words select[kGroups];
        for (int g = 0; g < kGroups; ++g) {
            for (int k = 0; k < kLanes; ++k) select[g][k] = 0x80u >> (g * kLanes + k);
        }
        const Words v0 = Splat<Words>(m0), vx = Splat<Words>(m0 ^ m1), vp = Splat<Words>(p);
        const std::size_t whole = n / 8;
        // With a shift each group of eight straddles two bytes; the second is still a byte of
        // the run's pixels, since the group's last pixel lies in it.
        if (shift == 0) {
            for (std::size_t j = 0; j < whole; ++j)
                MonoByte(d + 8 * j, bits[j], select, v0, vx, vp, op);
        } else {
            for (std::size_t j = 0; j < whole; ++j) {
                const u32 b = static_cast<u8>((bits[j] << shift) | (bits[j + 1] >> (8 - shift)));
                MonoByte(d + 8 * j, b, select, v0, vx, vp, op);
            }
        }
        for (std::size_t i = whole * 8; i < n; ++i) {
            const std::size_t q = shift + i;
            const u32 s = ((bits[q >> 3] >> (7 - (q & 7))) & 1u) ? m1 : m0;
            d[i] = op(p, s, d[i]);
        }
    }
    template <class Op>
    static void Mono32(u32* d, const u8* bits, unsigned shift, std::size_t n, u32 m0, u32 m1, u32 p,
                       u8 rop) {
        if constexpr (requires { Op{rop}; }) {
            MonoLoop(d, bits, shift, n, m0, m1, p, Op{rop});
        } else {
            MonoLoop(d, bits, shift, n, m0, m1, p, Op{});
        }
    }

    static constexpr PixelKernels Table(const char* name) {
        return PixelKernels{
            name,
            {&Move, &Span<Xor>, &Span<And>, &Span<Or>, &Span<NotSrc>, &Span<DstInvert>,
             &Span<Black>, &Span<White>, &Span<PatCopy>, &Span<PatInvert>, &Span<Generic>},
            &Keyed32,
            &Keyed16,
            &Keyed8,
            &Select,
            // Operations without a source never have a monochrome one to expand.
            {&Mono32<Copy>, &Mono32<Xor>, &Mono32<And>, &Mono32<Or>, &Mono32<NotSrc>, nullptr,
             nullptr, nullptr, nullptr, nullptr, &Mono32<Generic>},
        };
    }
};

}  // namespace platform::gdi
