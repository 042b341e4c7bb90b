#pragma once
// CGTable: the base class of a game table: a number, a fixed number of seats numbered from 0,
// each holding a CPlayer pointer or nothing, a lock that a seated player can take and that is
// released when that player's seat is left, and the rectangle where the table is shown.
//
// Ownership: a table never creates, owns or deletes players; it holds the pointers it is given.
// Copies of a table share one seat array (a seat taken through one shows in the other); the
// array lives while some table holds it, so Destroy, Create and the destructor of one table
// drop only that table's hold and leave its copies' seats in place.
//
// Errors: a seat number outside the table, and any seat operation on a table not created,
// touch nothing: TakeSeat answers false without taking the lock, LeaveSeat answers null without
// releasing it, GetPlayer answers null. A Create whose array cannot be allocated leaves the table
// not created. Null pointers given to IsHit and IsVisible answer false.
//
// The lock seat is 8 bits wide: a seat number is stored in it modulo 256, and 0xFF means that no
// seat holds the lock; LeaveSeat compares its full seat number with it.
#include <memory>

#include <platform/afx/afx_geometry.h>
#include <platform/base/export.h>
#include <platform/base/geometry.h>
#include <platform/base/types.h>

class CDC;
class CPlayer;

// m_byLockSeat when no seat holds the lock.
inline constexpr BYTE kNoLockSeat = 0xFF;

class CORVANE_API CGTable {
public:
    // Id 0, no seats, not locked, lock seat 0xFF, bounds (0, 0, 0, 0).
    CGTable() = default;
    // Every field copied, the seat array shared.
    CGTable(const CGTable& other) = default;
    CGTable& operator=(const CGTable& other) = default;
    // Drops the seat array as CGTable::Destroy does; the players are untouched.
    virtual ~CGTable();

    // nSeatCount free seats and the id; an array held before is dropped first. The lock is not
    // touched.
    virtual void Create(UINT nId, UINT nSeatCount);
    // Drops the seat array (players untouched); id and seat count become 0. The lock is not
    // touched.
    virtual void Destroy();

    // Left to the game's own tables: drawing the table and advancing it by one step.
    virtual void OnDraw(CDC* pDC, CDC* pMemDC) = 0;
    virtual void OnUpdate(UINT nParam) = 0;

    void SetId(UINT nId) { m_nId = nId; }
    UINT GetId() const { return m_nId; }
    UINT GetSeatCount() const { return m_nSeatCount; }

    // With bLock nonzero the table is locked by nSeat first, whatever follows. Then false when
    // the seat is taken (it keeps its player) or pPlayer is null; otherwise seats pPlayer.
    bool TakeSeat(UINT nSeat, CPlayer* pPlayer, int bLock);
    // Releases the lock when nSeat is the lock seat, then frees the seat and answers its player
    // (null for a free seat).
    CPlayer* LeaveSeat(UINT nSeat);
    CPlayer* GetPlayer(BYTE nSeat) const;
    // Locks the table by seat nSeat modulo 256, replacing any lock held before.
    void Lock(int nSeat);
    int IsLock() const { return m_bLock; }
    // Some seated player's m_byState is kPlayerStatePlaying.
    bool IsPlaying() const;
    // TRUE when every seat is free or holds pExcept.
    int IsTableEmpty(CPlayer* pExcept) const;

    // The bounds become (x, y, x + cx, y + cy).
    void SetPosition(int x, int y, int cx, int cy);
    CRect GetBounds() const { return m_rcBounds; }
    // left <= x < right and top <= y < bottom.
    bool IsHit(POINT* pPoint) const;
    // The bounds and *pRect overlap in a non-empty area.
    bool IsVisible(RECT* pRect) const;

protected:
    UINT m_nId = 0;
    CRect m_rcBounds;

private:
    // Kept together by Create and Destroy only, so that no seat number outside the array can
    // reach it.
    UINT m_nSeatCount = 0;
    std::shared_ptr<CPlayer*[]> m_ppSeats;

protected:
    BOOL m_bLock = FALSE;
    BYTE m_byLockSeat = kNoLockSeat;

private:
    // The seat's slot, or null when nSeat is outside the table.
    CPlayer** Seat(UINT nSeat) const;
};
