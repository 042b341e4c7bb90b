#include "card_table.h"

#include <corvaneui/table/CPlayer.h>

namespace demo {

void CardTable::OnDraw(CDC* pDC, CDC* pMemDC) {
    m_sprites.table.DrawTransparent(pDC, kTableAt.x, kTableAt.y, kSpriteKey, pMemDC);
    for (int seat = 0; seat < kSeatCount; ++seat) {
        const CPlayer* player = GetPlayer(static_cast<BYTE>(seat));
        if (player == nullptr) continue;
        const POINT at = SeatAvatarAt(seat);
        // m_nData1 picks the player's face in the avatar strip.
        m_sprites.avatar.DrawFrameTransparent(pDC, at.x, at.y, player->m_nData1, kSpriteKey,
                                              pMemDC);
        if (seat == LockSeat()) {
            m_sprites.lock.DrawTransparent(pDC, at.x - 8, at.y - 6, kSpriteKey, pMemDC);
        }
    }
}

void CardTable::OnUpdate(UINT) {
    // A playing player's m_nData2 counts the steps played at this table.
    for (int seat = 0; seat < kSeatCount; ++seat) {
        CPlayer* player = GetPlayer(static_cast<BYTE>(seat));
        if (player != nullptr && player->m_byState == kPlayerStatePlaying) ++player->m_nData2;
    }
}

}  // namespace demo
