#include <corvaneui/table/CGTable.h>

#include <cstdint>
#include <new>

#include <corvaneui/table/CPlayer.h>
#include <platform/user/windows/rect.h>

CGTable::~CGTable() {
    CGTable::Destroy();
}

void CGTable::Create(UINT nId, UINT nSeatCount) {
    CGTable::Destroy();
    if (nSeatCount > 0) {
        try {
            m_ppSeats = std::make_shared<CPlayer*[]>(nSeatCount);  // every seat null
        } catch (const std::bad_alloc&) {
            return;  // no exception leaves the library: the table stays not created
        }
    }
    m_nSeatCount = nSeatCount;
    m_nId = nId;
}

void CGTable::Destroy() {
    m_ppSeats.reset();
    m_nSeatCount = 0;
    m_nId = 0;
}

CPlayer** CGTable::Seat(UINT nSeat) const {
    if (!m_ppSeats || nSeat >= m_nSeatCount) return nullptr;
    return &m_ppSeats[nSeat];
}

bool CGTable::TakeSeat(UINT nSeat, CPlayer* pPlayer, int bLock) {
    CPlayer** seat = Seat(nSeat);
    if (!seat) return false;
    if (bLock) Lock(static_cast<int>(nSeat));
    if (*seat) return false;
    *seat = pPlayer;
    return pPlayer != nullptr;
}

CPlayer* CGTable::LeaveSeat(UINT nSeat) {
    CPlayer** seat = Seat(nSeat);
    if (!seat) return nullptr;
    if (nSeat == m_byLockSeat) {
        m_bLock = FALSE;
        m_byLockSeat = kNoLockSeat;
    }
    CPlayer* player = *seat;
    *seat = nullptr;
    return player;
}

CPlayer* CGTable::GetPlayer(BYTE nSeat) const {
    CPlayer** seat = Seat(nSeat);
    return seat ? *seat : nullptr;
}

void CGTable::Lock(int nSeat) {
    m_byLockSeat = static_cast<BYTE>(nSeat);  // modulo 256
    m_bLock = TRUE;
}

bool CGTable::IsPlaying() const {
    for (UINT i = 0; i < m_nSeatCount; ++i) {
        const CPlayer* player = m_ppSeats[i];
        if (player && player->m_byState == kPlayerStatePlaying) return true;
    }
    return false;
}

int CGTable::IsTableEmpty(CPlayer* pExcept) const {
    for (UINT i = 0; i < m_nSeatCount; ++i) {
        const CPlayer* player = m_ppSeats[i];
        if (player && player != pExcept) return FALSE;
    }
    return TRUE;
}

void CGTable::SetPosition(int x, int y, int cx, int cy) {
    // In 64 bits and narrowed (modular), so an overflowing size wraps as on the original.
    ::SetRect(&m_rcBounds, x, y, static_cast<int>(std::int64_t{x} + cx),
              static_cast<int>(std::int64_t{y} + cy));
}

bool CGTable::IsHit(POINT* pPoint) const {
    return pPoint != nullptr && ::PtInRect(&m_rcBounds, *pPoint) != FALSE;
}

bool CGTable::IsVisible(RECT* pRect) const {
    RECT overlap;
    return pRect != nullptr && ::IntersectRect(&overlap, &m_rcBounds, pRect) != FALSE;
}
