#pragma once
// The measured blits. Each is drawn into a frame 768 rows high whose width the case names (its
// rows are 4 bytes a pixel apart, so a 1024-pixel frame has rows exactly 4 KiB apart, which
// puts every row of a sprite in the same few cache sets): a square sprite at a spot away from
// the frame's edges, or the whole frame. A case holds its own bitmaps for every side and offers
// the sides in a fixed order: memcpy of the destination's rows into the frame; the same memcpy
// into a frame whose rows are not a multiple of 4 KiB apart (the anchor, the same at every
// width); our GDI with the kernel set the CPU chose, with the AVX2 set (the commonest on
// players' machines) and with the baseline set; pixman;
// SDL2's software blitter. Where a library has no such operation, its side runs the nearest
// one with the same memory traffic, and the side's name says which.
#include <memory>
#include <string>
#include <vector>

#include "paired_table.h"

namespace gdi_bench {

enum class Blit {
    kCopy,         // BitBlt SRCCOPY
    kStretch2,     // StretchBlt COLORONCOLOR, twice the size
    kStretch3_2,   // StretchBlt COLORONCOLOR, 1.5 times the size
    kShrink,       // StretchBlt COLORONCOLOR to three quarters: the general case
    kTransparent,  // TransparentBlt of a sprite with key-coloured runs
    kMaskInvert,   // the mask path: SRCINVERT the colour image (its first and third blit)
    kMaskAnd,      // the mask path: SRCAND the 1-bit mask
};
inline constexpr Blit kAllBlits[] = {Blit::kCopy,   Blit::kStretch2,    Blit::kStretch3_2,
                                     Blit::kShrink, Blit::kTransparent, Blit::kMaskInvert,
                                     Blit::kMaskAnd};

inline constexpr int kFrameHeight = 768;
inline constexpr int kWholeFrame = 0;  // the side of a case that draws the whole frame

struct CaseKey {
    Blit blit;
    int side;        // the destination is side x side pixels, or kWholeFrame
    int frameWidth;  // pixels
};
std::string NameOf(Blit blit);
// The width of the anchor's frame: the case's own where its rows are not a multiple of 4 KiB
// apart, else 16 pixels more.
int AnchorWidth(int frameWidth);

struct Case {
    std::vector<Side> sides;
    std::vector<std::shared_ptr<void>> resources;  // what the sides draw on
    std::string size;                              // "64x64", "32x32->64x64"
};
// Indices of the sides.
enum SideIndex { kMemcpyHere, kAnchor, kOurs, kOursAvx2, kOursBaseline, kPixman, kSdl, kSideCount };
// Whether this CPU runs the AVX2 set (else its side draws with the set chosen at load).
bool RunsAvx2Kernels();

Case MakeCase(const CaseKey& key);

}  // namespace gdi_bench
