#include "art.h"

#include "table_layout.h"

namespace eights::client {

// [docs:art-load]
bool Art::Load(std::string* missing) {
    const struct {
        CBitmapEx& bitmap;
        const wchar_t* name;
        const char* text;
        int frameWidth, frameHeight;
    } pictures[] = {
        {cards, L"E8CARDS", "E8CARDS", layout::kCardWidth, layout::kCardHeight},
        {table, L"E8TABLE", "E8TABLE", 0, 0},
        {suits, L"E8SUITS", "E8SUITS", layout::kSuitSize, layout::kSuitSize},
        {marks, L"E8MARKS", "E8MARKS", 16, 16},
    };
    for (const auto& p : pictures) {
        if (!p.bitmap.LoadBitmapW(p.name)) {
            *missing = p.text;
            return false;
        }
        if (p.frameWidth > 0) p.bitmap.SetFrameSize(p.frameWidth, p.frameHeight);
    }
    return true;
}
// [docs-end:art-load]

}  // namespace eights::client
