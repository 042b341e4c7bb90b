#pragma once
// Where everything lies in the window of the game, in client coordinates: the four seats
// around the table (this client's at the bottom, the next to play at the left, then the top,
// then the right, as around a real table), each seat's cards, the stock and the discard pile,
// the name plates, the buttons and the suits to name for an 8. The window draws by it, its
// mouse is read by it, and the tests find the cards in a screenshot by it.
#include <platform/base/geometry.h>

namespace eights::client::layout {

inline constexpr int kWidth = 800, kHeight = 600;
inline constexpr int kCardWidth = 48, kCardHeight = 68;
inline constexpr int kLift = 16;  // how far a chosen card rises
inline constexpr int kSuitSize = 28;
inline constexpr int kButtonWidth = 80, kButtonHeight = 26;

// Where a seat sits as this client sees it: 0 bottom (its own), 1 left, 2 top, 3 right.
int PlaceOf(int seat, int mySeat);

// Card `index` of `count` in the hand at `place`; the client's own cards face up, the others'
// backs. A lifted card stands kLift higher.
RECT CardRect(int place, int index, int count, bool lifted = false);
// The index of the client's own card under `point` (the topmost where they overlap), or -1.
int OwnCardAt(POINT point, int count);

RECT StockRect();
RECT DiscardRect();
// The sign of the suit to follow, beside the discard pile.
RECT SuitShownRect();
// The name plate of the seat at `place`.
RECT PlateRect(int place);
// An emote's bubble for the seat at `place`.
RECT BubbleRect(int place);
// The suit signs to click for an 8, above the client's hand: clubs, diamonds, hearts, spades.
RECT SuitChoiceRect(int suit);
// The line of news at the top.
RECT BannerRect();

enum Button { kSit, kReady, kDraw, kPass, kButtons };
RECT ButtonRect(Button button);

// The centre of a rectangle.
POINT Centre(const RECT& rect);

}  // namespace eights::client::layout
