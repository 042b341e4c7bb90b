#pragma once
// The demo's sprite bitmaps, loaded from its own resources, and the layout of the 640 x 480
// table view. Pixels of the key colour are transparent.
#include <corvaneui/bitmap/CBitmapEx.h>
#include <platform/base/geometry.h>
#include <platform/gdi/objects/colour.h>

namespace demo {

inline constexpr int kViewWidth = 640, kViewHeight = 480;
inline constexpr COLORREF kSpriteKey = RGB(255, 0, 255);
inline constexpr int kCardWidth = 40, kCardHeight = 56, kCardFrames = 6;  // frame 0: the back
inline constexpr int kChipSize = 28, kChipFrames = 8;
inline constexpr int kAvatarSize = 56;
inline constexpr int kSeatCount = 4;
inline constexpr POINT kTableAt = {120, 130};  // the 400 x 250 table bitmap
inline constexpr POINT kTableCentre = {320, 255};
inline constexpr POINT kBannerAt = {190, 14};

// Top-left corner of seat n's avatar: top, right, bottom, left of the table.
POINT SeatAvatarAt(int seat);
// Where the cards dealt to seat n land (the k-th fanned out a little).
POINT SeatCardAt(int seat, int k);

struct TableSprites {
    CBitmapEx table, cards, chip, avatar, lock, banner;
    // False, naming the missing one, when a resource does not load.
    bool Load(const char*& missing);
};

}  // namespace demo
