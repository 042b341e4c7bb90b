#include "table_sprites.h"

namespace demo {

POINT SeatAvatarAt(int seat) {
    static constexpr POINT kSeats[kSeatCount] = {{292, 66}, {534, 227}, {292, 398}, {50, 227}};
    return kSeats[seat % kSeatCount];
}

POINT SeatCardAt(int seat, int k) {
    // Between the avatar and the table's centre, fanned sideways.
    static constexpr POINT kFirst[kSeatCount] = {{270, 150}, {440, 200}, {270, 300}, {160, 200}};
    const POINT first = kFirst[seat % kSeatCount];
    return {first.x + (k % 4) * 22, first.y + (seat % 2 == 1 ? (k % 4) * 6 : 0)};
}

bool TableSprites::Load(const char*& missing) {
    const struct {
        CBitmapEx& bitmap;
        const wchar_t* name;
        const char* text;
        int frameWidth, frameHeight;
    } list[] = {
        {table, L"TABLE", "TABLE", 0, 0},
        {cards, L"CARDS", "CARDS", kCardWidth, kCardHeight},
        {chip, L"CHIP", "CHIP", kChipSize, kChipSize},
        {avatar, L"AVATAR", "AVATAR", kAvatarSize, kAvatarSize},
        {lock, L"LOCK", "LOCK", 0, 0},
        {banner, L"BANNER", "BANNER", 0, 0},
    };
    for (const auto& entry : list) {
        if (!entry.bitmap.LoadBitmapW(entry.name)) {
            missing = entry.text;
            return false;
        }
        if (entry.frameWidth > 0) entry.bitmap.SetFrameSize(entry.frameWidth, entry.frameHeight);
    }
    return true;
}

}  // namespace demo
