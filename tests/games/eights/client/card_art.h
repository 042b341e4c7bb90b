#pragma once
// The cards' art as the program's resources hold it (games/eights/res/cards.bmp), for finding
// cards in a picture of the screen: a screenshot the program wrote, or the X screen read back.
#include <string>
#include <vector>

#include <games/eights/rules/card.h>
#include <platform/gdi/gdi.h>

#include "png_pixels.h"

namespace eights_client_test {

class CardArt {
public:
    CardArt();
    ~CardArt();
    CardArt(const CardArt&) = delete;
    CardArt& operator=(const CardArt&) = delete;
    bool Loaded() const { return bitmap_ != nullptr; }

    // Whether `card`'s face lies at `rect` of `picture`: every pixel of the frame that is not
    // transparent, exactly, in its `width` leftmost columns (the whole card by default).
    bool Shows(const Picture& picture, const RECT& rect, eights::Card card,
               int width = 1 << 30) const;
    // Where `picture` (the whole window) does not show this seat's `cards` in its hand, in
    // order, face up, card `lifted` (-1: none) raised: "" when it does.
    std::string HandDisagrees(const Picture& picture, const std::vector<eights::Card>& cards,
                              int lifted = -1) const;

private:
    HBITMAP bitmap_;
    HDC dc_;
    HGDIOBJ old_;
};

// Where the screenshot that a "screenshot file=... top=CARD cards=..." line names (of a screen
// with the window at its top left) does not show the window as that line says: the discard pile's
// top card and this seat's hand. "" when it does.
std::string ScreenshotDisagrees(const CardArt& art, const std::string& line);

// The cards of a list the event lines write ("QH,8C"; "-" for none).
std::vector<eights::Card> CardsOf(const std::string& list);

}  // namespace eights_client_test
