// The fast engine's planner and its two ways in. For every blit the fast engine draws, the
// planner decides which plan draws it and which destination pixels it touches: one table of
// plans, one clip. RunFast asks it with a RasterJob; DrawUnscaled with an unscaled transfer
// straight from the call, of which it then resolves only what the chosen plan draws with (the
// sprite copies, the XOR and AND blits of the mask path and same-size keyed copies make up most
// of a game's drawing, and for small sprites resolving every colour of a full job would cost
// more than the pixels).
//
// A new way of drawing is a row of kPlans, its draw function, and a fact where none says yet
// what it needs.
#include <platform/gdi/objects/internal/handle_table.h>
#include <platform/gdi/raster/internal/fast_engine.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace platform::gdi {
namespace fast {
namespace {

// What the plans are chosen by.
enum Fact : unsigned {
    kSource = 1u << 0,             // the blit reads a source
    kUnscaledAcross = 1u << 1,     // one source column each, in order
    kUnscaledDown = 1u << 2,       // one source row each, in order
    kCombines = 1u << 3,           // shrinks along an axis with an AND/OR mode
    kSameBitmap = 1u << 4,         // the source is the destination's own bitmap
    kStretchInOne = 1u << 5,       // the same bitmap, and not unscaled both ways
    kSameFormat = 1u << 6,         // source pixels are destination pixels as they lie
    kMonoToColour = 1u << 7,       // a monochrome device-dependent source into another format
    kBitAligned = 1u << 8,         // unscaled across, each pixel at its source pixel's bit
    kWholeBytes = 1u << 9,         // destination pixels of 8 bits or more
    kDst32 = 1u << 10,             // 32-bit destination pixels
    kKeyed = 1u << 11,             // source pixels equal to the key are skipped
    kKeyWithoutKernel = 1u << 12,  // keyed at a depth with no keyed kernel (not 8, 16, 32)
    kSourceCopy = 1u << 13,        // the operation is SRCCOPY
    kPatternRop = 1u << 14,        // the operation takes the brush
};
constexpr unsigned kFactCount = 15;
static_assert(kPatternRop == 1u << (kFactCount - 1), "kFactCount counts the facts");

// What a plan asks of the way in that chose it.
enum Trait : unsigned {
    kNeedsMonoColours = 1u << 0,  // it reads conv.mono0 and conv.mono1
    kNeedsConverter = 1u << 1,    // it reads the whole converter
    kInline = 1u << 2,            // its draw function is inline: a few instructions around one
                                  // move or kernel call, drawn where the plan is chosen
};

struct PlanEntry {
    unsigned required, refused;  // facts: it fits a blit with all of one and none of the other
    unsigned traits;
    void (*draw)(const RasterJob& job, const DstRows& rows);
};

// The plans, tried in order: the first that fits draws. The first and the last take whatever
// is left without a source and with one.
constexpr PlanEntry kPlans[] = {
    // The brush alone.
    {0, kSource, 0, DrawFill},
    // The sprite copy, also within one bitmap.
    {kSource | kUnscaledAcross | kUnscaledDown | kSameFormat | kWholeBytes | kSourceCopy, kKeyed,
     kInline, DrawMove},
    // The XOR and AND blits of the mask path.
    {kSource | kUnscaledAcross | kUnscaledDown | kSameFormat | kWholeBytes,
     kKeyed | kSameBitmap | kPatternRop, kInline, DrawSpanRect},
    // Same-size keyed copies.
    {kSource | kUnscaledAcross | kUnscaledDown | kSameFormat | kWholeBytes | kKeyed,
     kSameBitmap | kKeyWithoutKernel, kInline, DrawKeyedRect},
    // The rest of the rows used where they lie: with the brush, at 1 and 4 bits, within one
    // bitmap, scaled down.
    {kSource | kUnscaledAcross | kSameFormat | kBitAligned,
     kCombines | kStretchInOne | kKeyWithoutKernel, 0, DrawRows},
    // The 1-bit mask of the mask path.
    {kSource | kUnscaledAcross | kUnscaledDown | kMonoToColour | kDst32, kKeyed,
     kNeedsMonoColours | kInline, DrawMonoRect},
    // Monochrome rows scaled down.
    {kSource | kUnscaledAcross | kMonoToColour | kDst32, kCombines | kKeyed, kNeedsMonoColours,
     DrawMonoRows},
    {kSource | kSameFormat | kWholeBytes, kCombines | kKeyed | kSameBitmap, 0, DrawStretchedCopy},
    {kSource, 0, kNeedsConverter, DrawConverted},
};

// The parts of a blit the planner reads.
struct Blit {
    Surface& dst;
    const Surface* src;  // null: the operation takes no source
    const RECT& area;
    const Axis &x, &y;
    BYTE rop;
    bool keyed;
    const Converter* conv;  // a job's, which knows whether the formats are the same; or null
};

// Whether a blit has one fact; any fact may be asked of any blit (a fact of the source is false
// without one). `sameFormat` is SameFormat of source and destination, worked out once per blit:
// comparing colour tables is not free.
template <unsigned kFact>
[[gnu::always_inline]] inline bool Has(const Blit& b, bool sameFormat) {
    auto combines = [](const Axis& a) { return a.combine != Combine::kNearest && a.sn > a.dn; };
    const Surface* src = b.src;
    if constexpr (kFact == kSource) {
        return src != nullptr;
    } else if constexpr (kFact == kUnscaledAcross) {
        return b.x.Unity();
    } else if constexpr (kFact == kUnscaledDown) {
        return b.y.Unity();
    } else if constexpr (kFact == kCombines) {
        return combines(b.x) || combines(b.y);
    } else if constexpr (kFact == kSameBitmap) {
        return src == &b.dst;
    } else if constexpr (kFact == kStretchInOne) {
        return src == &b.dst && !(b.x.Unity() && b.y.Unity());
    } else if constexpr (kFact == kSameFormat) {
        return src && sameFormat;
    } else if constexpr (kFact == kMonoToColour) {
        return src && src->format.monoDdb && !sameFormat;
    } else if constexpr (kFact == kBitAligned) {
        // Source column s0 + (d - d0) starts (s0 - d0) * bpp bits after the destination pixel.
        return src && (src->format.bpp >= 8 || (((b.x.s0 - b.x.d0) * src->format.bpp) & 7) == 0);
    } else if constexpr (kFact == kWholeBytes) {
        return b.dst.format.bpp >= 8;
    } else if constexpr (kFact == kDst32) {
        return b.dst.format.bpp == 32;
    } else if constexpr (kFact == kKeyed) {
        return b.keyed;
    } else if constexpr (kFact == kKeyWithoutKernel) {
        const int bpp = src ? src->format.bpp : 0;
        return b.keyed && bpp != 8 && bpp != 16 && bpp != 32;
    } else if constexpr (kFact == kSourceCopy) {
        return b.rop == 0xCC;
    } else {
        static_assert(kFact == kPatternRop, "every fact is asked here");
        return RopUsesPattern(b.rop);
    }
}

// 1 when a row that needs the facts of `kAll` and refuses those of `kNone` is content with the
// blit's answer for fact bit `kBit`.
template <unsigned kAll, unsigned kNone, unsigned kBit>
[[gnu::always_inline]] inline unsigned Content(const Blit& b, bool sameFormat) {
    if constexpr ((kAll >> kBit & 1u) != 0) return Has<1u << kBit>(b, sameFormat);
    if constexpr ((kNone >> kBit & 1u) != 0) return !Has<1u << kBit>(b, sameFormat);
    return 1u;
}

// Whether the blit has every fact of `kAll` and none of `kNone`: the facts named worked out
// together, without a branch each (the compiler shares those that several rows name, and drops
// those that the way in knows).
template <unsigned kAll, unsigned kNone>
[[gnu::always_inline]] inline bool Fits(const Blit& b, bool sameFormat) {
    auto each = [&]<unsigned... kBit>(std::integer_sequence<unsigned, kBit...>) {
        return (Content<kAll, kNone, kBit>(b, sameFormat) & ...) != 0;
    };
    return each(std::make_integer_sequence<unsigned, kFactCount>());
}

// The destination span of one axis: DestinationSpan, with the unscaled case worked out directly.
[[gnu::always_inline]] inline void ClipAxis(const Axis& a, long long lo, long long hi,
                                            bool hasSource, long long& first, long long& last) {
    if (!hasSource || !a.Unity()) {
        // A copy keeps the caller's axis out of memory on the unscaled path.
        const Axis copy = a;
        DestinationSpan(copy, lo, hi, hasSource, first, last);
        return;
    }
    // Source pixel s0 + (d - d0) must lie in [0, limit).
    first = std::max({a.d0, lo, a.d0 - a.s0});
    last = std::min({a.d0 + a.dn, hi, a.d0 - a.s0 + a.limit});
}

// A row of the table as a type, so that drawing with it is a direct call, which the compiler
// inlines where the draw function is inline.
template <std::size_t I>
struct Chosen {
    static constexpr const PlanEntry& entry = kPlans[I];
    static constexpr unsigned traits = entry.traits;
    static void Draw(const RasterJob& job, const DstRows& rows) {
        constexpr auto draw = entry.draw;
        draw(job, rows);
    }
};

// The planner. `draw(plan, rows)` is called with the first plan that fits (a Chosen) and a
// callable giving the rows it draws (the destination clipped to the area and to the pixels that
// have a source); its result is returned. Nothing is called, and `empty` is returned, when the
// clip leaves nothing. Inlined into each way in, and the rows tried by a fold, so that what the
// way in knows (an unscaled call's axes) folds into the clip and the facts, and each plan's
// draw function is called directly.
template <class Draw>
[[gnu::always_inline]] inline bool Plan(const Blit& b, bool empty, Draw&& draw) {
    long long x0, x1, y0, y1;
    const bool hasSource = b.src != nullptr;
    ClipAxis(b.x, b.area.left, b.area.right, hasSource, x0, x1);
    ClipAxis(b.y, b.area.top, b.area.bottom, hasSource, y0, y1);
    if (x0 >= x1 || y0 >= y1) [[unlikely]] {
        return empty;
    }
    const bool sameFormat = hasSource && (b.conv ? b.conv->kind == Converter::kIdentity
                                                 : SameFormat(b.src->format, b.dst.format));
    const auto rows = [&] { return RowsOf(b.dst, x0, x1, y0, y1); };
    bool result = empty;
    auto tryRows = [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((Fits<kPlans[I].required, kPlans[I].refused>(b, sameFormat) &&
                (result = draw(Chosen<I>{}, rows), true)) ||
               ...);
    };
    tryRows(std::make_index_sequence<std::size(kPlans)>());
    return result;
}

}  // namespace
}  // namespace fast

void RunFast(const RasterJob& job) {
    const fast::Blit b{*job.dst, job.src, job.area, job.x, job.y, job.rop, job.keyed, &job.conv};
    fast::Plan(b, false, [&](auto plan, auto rows) {
        plan.Draw(job, rows());
        return true;
    });
}

namespace {

// An unscaled transfer as the call gave it.
struct Call {
    const DcObject& dstDc;
    Surface& dst;
    const DcObject& srcDc;
    const Surface& src;
    int x, y, w, h, sx, sy;
    BYTE rop;
    const COLORREF* key;

    Axis Across() const {
        return {x + static_cast<long long>(dstDc.origin.x),
                w,
                sx + static_cast<long long>(srcDc.origin.x),
                w,
                false,
                Combine::kNearest,
                src.width};
    }
    Axis Down() const {
        return {y + static_cast<long long>(dstDc.origin.y),
                h,
                sy + static_cast<long long>(srcDc.origin.y),
                h,
                false,
                Combine::kNearest,
                src.height};
    }
};

// The job of the call for a plan with those traits: the geometry, the operation and what the
// plan reads of the colours. False, with nothing made, when the operation takes the brush and
// the context has none that paints.
template <unsigned kTraits>
[[gnu::always_inline]] inline bool JobOf(const Call& c, const RECT& area, RasterJob& job) {
    std::uint32_t pattern = 0;
    if (RopUsesPattern(c.rop) && !PatternFor(c.dstDc, c.dst.format, pattern)) return false;
    job.dst = &c.dst;
    job.src = &c.src;
    job.area = area;
    job.x = c.Across();
    job.y = c.Down();
    job.rop = c.rop;
    job.pattern = pattern;
    if (c.key) {
        job.keyed = true;
        job.key = EncodeColour(c.src.format, ResolveColour(c.srcDc, *c.key));
    }
    if constexpr ((kTraits & fast::kNeedsMonoColours) != 0) {
        job.conv.mono0 = EncodeColour(c.dst.format, ResolveColour(c.dstDc, c.dstDc.textColour));
        job.conv.mono1 = EncodeColour(c.dst.format, ResolveColour(c.dstDc, c.dstDc.bkColour));
    }
    return true;
}

// Draws the call with the plan. The inline plans are drawn where they are chosen; the others
// pay for a call anyway, and kept out of line they leave the inline ones the registers.
template <class Chosen>
[[gnu::always_inline]] inline void DrawInline(const Call& c, const RECT& area,
                                              const fast::DstRows& rows) {
    RasterJob job;
    if (JobOf<Chosen::traits>(c, area, job)) Chosen::Draw(job, rows);
}
template <class Chosen>
[[gnu::noinline]] void DrawOutOfLine(Call c, const fast::DstRows& rows) {
    DrawInline<Chosen>(c, DrawableRect(c.dstDc, c.dst), rows);
}

}  // namespace

bool DrawUnscaled(const DcObject& dstDc, Surface& dst, const DcObject& srcDc, const Surface& src,
                  int x, int y, int w, int h, int sx, int sy, BYTE rop, const COLORREF* key) {
    if (!FastEngineSelected()) [[unlikely]] {
        return false;  // tests chose the reference engine
    }
    // The call as one value, made where each use needs it: handed to an out-of-line plan it is
    // put in memory, which the inline plans need not pay for.
    auto call = [&] { return Call{dstDc, dst, srcDc, src, x, y, w, h, sx, sy, rop, key}; };
    const RECT area = DrawableRect(dstDc, dst);
    const Axis across = call().Across(), down = call().Down();
    const fast::Blit b{dst, &src, area, across, down, rop, key != nullptr, nullptr};
    // True when nothing is drawn as well: nothing to draw, or a null brush.
    return fast::Plan(b, true, [&](auto plan, auto rows) {
        using Chosen = decltype(plan);
        if constexpr ((Chosen::traits & fast::kNeedsConverter) != 0) {
            return false;  // the caller draws it through a full job
        } else if constexpr ((Chosen::traits & fast::kInline) != 0) {
            DrawInline<Chosen>(call(), area, rows());
            return true;
        } else {
            DrawOutOfLine<Chosen>(call(), rows());
            return true;
        }
    });
}

}  // namespace platform::gdi
