#pragma once
// The measured blits, all into a 1024x768 frame (smaller images at a spot inside it, as sprites
// are drawn). Each case holds its own bitmaps for every side and offers the sides in a
// fixed order: memcpy of the destination's rows (the anchor), our GDI, pixman, SDL2's software
// blitter. Where a library has no such operation, its side runs the nearest one with the same
// memory traffic, and the side's name says which.
#include <memory>
#include <string>
#include <vector>

#include "paired_table.h"

namespace gdi_bench {

struct Case {
    std::string name;
    std::vector<Side> sides;
    std::vector<std::shared_ptr<void>> resources;  // what the sides draw on
};

// The whole set: SRCCOPY at three sizes and at 1x1 (the fixed cost of a call), the 2x stretch,
// the keyed copy at two sizes and the three blits of the mask path at a full frame and at a
// sprite size.
std::vector<Case> AllCases();

}  // namespace gdi_bench
