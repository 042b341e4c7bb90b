/*
 * Checks pictures of the game window against the card sheet, pixel by pixel. ScreenshotDisagrees
 * takes an event line apart, loads the picture it names, and checks the discard pile and then the
 * hand, card by card, through Shows. Disagreement comes back as text for a test to print, and ""
 * means agreement. The sheet stays selected in a memory device context for the object's whole
 * life, because Shows reads its pixels from there.
 */
#include "card_art.h"

#include <algorithm>

#include "client_process.h"

#include <games/eights/client/art.h>
#include <games/eights/client/table_layout.h>
#include <platform/user/resources/image.h>

namespace eights_client_test {

namespace layout = eights::client::layout;

CardArt::CardArt() {
    bitmap_ = static_cast<HBITMAP>(
        LoadImageW(nullptr, EIGHTS_ART_DIR L"/cards.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap_);
}

CardArt::~CardArt() {
    // A bitmap cannot be deleted while a device context holds it, so the old object goes back in
    // first.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
}

bool CardArt::Shows(const Picture& picture, const RECT& rect, eights::Card card, int width) const {
    const int frame = eights::client::CardFrame(card);
    // The sheet has 13 frames to a row: frame 30 is at column 4, row 2, counting from 0.
    const int fx = (frame % 13) * layout::kCardWidth, fy = (frame / 13) * layout::kCardHeight;
    // Keeps every At call below inside the picture, even for a card that is only partly compared.
    if (rect.left < 0 || rect.top < 0 || rect.left + layout::kCardWidth > picture.width ||
        rect.top + layout::kCardHeight > picture.height)
        return false;
    for (int y = 0; y < layout::kCardHeight; ++y)
        for (int x = 0; x < std::min(width, layout::kCardWidth); ++x) {
            const COLORREF c = GetPixel(dc_, fx + x, fy + y);
            // Transparent pixels show whatever lies behind the card, so they prove nothing.
            if (c == eights::client::kArtKey) continue;
            // COLORREF keeps red in its lowest byte, the picture in its highest: 0x563412 becomes
            // 0x123456.
            const std::uint32_t rgb = GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
            if (picture.At(rect.left + x, rect.top + y) != rgb) return false;
        }
    return true;
}

std::string CardArt::HandDisagrees(const Picture& picture, const std::vector<eights::Card>& cards,
                                   int lifted) const {
    const int count = static_cast<int>(cards.size());
    for (int i = 0; i < count; ++i) {
        // A card may lie partly under the next: only what shows of it is compared.
        const RECT at = layout::CardRect(0, i, count, i == lifted);
        // If the next card starts 20 pixels further right, columns 0 to 19 are compared; the last
        // card is compared whole.
        const int shown =
            i + 1 < count ? layout::CardRect(0, i + 1, count).left - at.left : layout::kCardWidth;
        if (!Shows(picture, at, cards[i], shown))
            return "card " + std::to_string(i) + " of " + std::to_string(count) + " (" +
                   eights::CardName(cards[i]) + ") is not where the layout puts it";
    }
    return "";
}

std::string ScreenshotDisagrees(const CardArt& art, const std::string& line) {
    const auto picture = ReadStoredPng(Field(line, "file"));
    // The window lies at the screen's top left; a real display's screen may be larger.
    if (!picture || picture->width < layout::kWidth || picture->height < layout::kHeight)
        return "no screenshot the window fits in";
    const auto top = eights::CardFromName(Field(line, "top"));
    if (top && !art.Shows(*picture, layout::DiscardRect(), *top))
        return "the discard pile does not show " + Field(line, "top");
    const std::string lifted = Field(line, "lifted");
    return art.HandDisagrees(*picture, CardsOf(Field(line, "cards")),
                             lifted.empty() || lifted == "-" ? -1 : std::stoi(lifted));
}

std::vector<eights::Card> CardsOf(const std::string& list) {
    std::vector<eights::Card> out;
    // Two characters a card and one for the comma: "QH,8C" is read at 0 and 3. "-" is too short to
    // enter the loop.
    for (std::size_t at = 0; at + 2 <= list.size(); at += 3)
        out.push_back(*eights::CardFromName(list.substr(at, 2)));
    return out;
}

}  // namespace eights_client_test
