#pragma once
// The measured blits. Each is drawn into a frame: up to 512 x 512 into a 1024 x 768 frame at a
// spot away from its edges (as sprites are drawn, rows 4 KiB apart), from 1024 x 1024 on into a
// frame of its own size. A case holds its own bitmaps for every side and offers the sides in a
// fixed order: memcpy of the destination's rows (the anchor), our GDI with the kernel set the
// CPU chose, our GDI with the baseline set, pixman, SDL2's software blitter. Where a library has
// no such operation, its side runs the nearest one with the same memory traffic, and the side's
// name says which.
#include <memory>
#include <string>
#include <vector>

#include "paired_table.h"

namespace gdi_bench {

enum class Blit {
    kCopy,         // BitBlt SRCCOPY
    kStretch,      // StretchBlt COLORONCOLOR, twice the size
    kTransparent,  // TransparentBlt of a sprite with key-coloured runs
    kMaskInvert,   // the mask path: SRCINVERT the colour image (its first and third blit)
    kMaskAnd,      // the mask path: SRCAND the 1-bit mask
};
inline constexpr Blit kAllBlits[] = {Blit::kCopy, Blit::kStretch, Blit::kTransparent,
                                     Blit::kMaskInvert, Blit::kMaskAnd};

struct CaseKey {
    Blit blit;
    int side;  // the destination is side x side pixels
};
std::string NameOf(Blit blit);

struct Case {
    std::vector<Side> sides;
    std::vector<std::shared_ptr<void>> resources;  // what the sides draw on
};
// Indices of the sides.
enum SideIndex { kAnchor, kOurs, kOursBaseline, kPixman, kSdl };

Case MakeCase(const CaseKey& key);

}  // namespace gdi_bench
