#pragma once
// The game's art, bitmap resources of the program (games/eights/res, drawn by
// games/eights/art/make_art.py), loaded once into the screen's format.
#include <string>

#include <corvaneui/bitmap/CBitmapEx.h>
#include <games/eights/rules/card.h>
#include <platform/gdi/gdi.h>

namespace eights::client {

// Where the art is transparent.
inline constexpr COLORREF kArtKey = RGB(255, 0, 255);
// The frame of `card` in the cards' image, and of the back.
constexpr int CardFrame(Card card) {
    return SuitOf(card) * kRanks + RankOf(card) - 1;
}
inline constexpr int kBackFrame = kDeckSize;

struct Art {
    CBitmapEx cards;  // frames of layout::kCardWidth x kCardHeight
    CBitmapEx table;  // the table, drawn in the middle of the window
    CBitmapEx suits;  // four frames: the suits' signs
    CBitmapEx marks;  // four frames: the pointers of the seats
    // Loads every picture; false with the missing resource's name.
    bool Load(std::string* missing);
};

// The face base name of the buttons (EBTNU, EBTND, EBTNF).
inline constexpr wchar_t kButtonFaces[] = L"ebtn";

}  // namespace eights::client
