/*
 * Turns seats, card indexes and button numbers into pixel rectangles within an 800 by 600 area. A
 * seat goes through PlaceOf first, and the place it gives picks the row of cards, the name plate
 * and the bubble. Nothing is stored, so drawing and hit testing agree as long as both pass the
 * same card count; OwnCardAt tests the very rectangles CardRect gives.
 */
#include "table_layout.h"

#include <algorithm>

namespace eights::client::layout {
namespace {

RECT Sized(int x, int y, int width, int height) {
    return RECT{x, y, x + width, y + height};
}

// The step from one card to the next: the hand spreads out to `room` and overlaps beyond it.
int Step(int count, int room, int most) {
    // With one card or none there is no next card, and the division below needs a positive
    // divisor.
    if (count <= 1) return 0;
    // In the client's own hand (room 560, most 52) ten cards keep the full 52, while twelve get
    // 512 / 11 = 46 and overlap by two pixels.
    return std::min(most, (room - kCardWidth) / (count - 1));
}

constexpr int kOwnTop = 500;

}  // namespace

int PlaceOf(int seat, int mySeat) {
    const int from = mySeat < 0 ? 0 : mySeat;
    // A C++ remainder keeps its sign, hence the added 4: seat 0 seen from seat 3 gives -3, then 1,
    // the left.
    return ((seat - from) % 4 + 4) % 4;
}

RECT CardRect(int place, int index, int count, bool lifted) {
    switch (place) {
        case 0: {
            const int step = Step(count, 560, 52);
            const int width = kCardWidth + step * std::max(0, count - 1);
            const int left = (kWidth - width) / 2;
            return Sized(left + index * step, kOwnTop - (lifted ? kLift : 0), kCardWidth,
                         kCardHeight);
        }
        case 2: {
            const int step = Step(count, 300, 16);
            const int width = kCardWidth + step * std::max(0, count - 1);
            return Sized((kWidth - width) / 2 + index * step, 36, kCardWidth, kCardHeight);
        }
        default: {
            // Step subtracts a card's width, but this column runs downwards; the correction leaves
            // 260 - 68 to share out, so a side hand stays within 260 pixels of height.
            const int step = Step(count, 260 + kCardWidth - kCardHeight, 14);
            const int height = kCardHeight + step * std::max(0, count - 1);
            const int top = (kHeight - height) / 2 - 10;
            const int x = place == 1 ? 40 : kWidth - 40 - kCardWidth;
            return Sized(x, top + index * step, kCardWidth, kCardHeight);
        }
    }
}

int OwnCardAt(POINT point, int count) {
    // Later cards lie over earlier ones, so the search starts from the last.
    for (int index = count - 1; index >= 0; --index) {
        RECT rect = CardRect(0, index, count);
        rect.top -= kLift;  // a lifted card is still the one under the pointer
        if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
            point.y < rect.bottom)
            return index;
    }
    return -1;
}

RECT StockRect() {
    return Sized(kWidth / 2 - kCardWidth - 14, kHeight / 2 - kCardHeight / 2 - 20, kCardWidth,
                 kCardHeight);
}

RECT DiscardRect() {
    return Sized(kWidth / 2 + 14, kHeight / 2 - kCardHeight / 2 - 20, kCardWidth, kCardHeight);
}

RECT SuitShownRect() {
    const RECT discard = DiscardRect();
    return Sized(discard.right + 10, discard.top + (kCardHeight - kSuitSize) / 2, kSuitSize,
                 kSuitSize);
}

RECT PlateRect(int place) {
    switch (place) {
        case 0:
            return Sized(kWidth / 2 - 90, 474, 180, 20);
        case 1:
            return Sized(4, 130, 190, 20);
        case 2:
            return Sized(kWidth / 2 - 90, 10, 180, 20);
        default:
            return Sized(kWidth - 194, 130, 190, 20);
    }
}

RECT BubbleRect(int place) {
    const RECT plate = PlateRect(place);
    const int y = place == 0 ? plate.top - 26 : plate.bottom + 4;
    return Sized(plate.left + 20, y, 140, 22);
}

RECT SuitChoiceRect(int suit) {
    const int width = 4 * kSuitSize + 3 * 12;
    // The four signs and their gaps take 148 pixels, so the row starts at 326 and suit 3 spans 446
    // to 474.
    return Sized((kWidth - width) / 2 + suit * (kSuitSize + 12), 418, kSuitSize, kSuitSize);
}

RECT BannerRect() {
    return Sized(200, 300 + kCardHeight / 2 - 6, 400, 20);
}

RECT ButtonRect(Button button) {
    return Sized(kWidth - 100, 410 + static_cast<int>(button) * (kButtonHeight + 8), kButtonWidth,
                 kButtonHeight);
}

POINT Centre(const RECT& rect) {
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace eights::client::layout
