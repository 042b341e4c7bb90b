#pragma once
// The demo's game table: a CGTable of four seats that draws itself (the table bitmap, the
// seated players' avatars, the padlock at the seat that holds the lock) and counts its steps.
// The players are the step's own; the table only points at them.
#include <corvaneui/table/CGTable.h>

#include "table_sprites.h"

namespace demo {

class CardTable final : public CGTable {
public:
    explicit CardTable(TableSprites& sprites) : m_sprites(sprites) {}
    ~CardTable() override = default;

    void OnDraw(CDC* pDC, CDC* pMemDC) override;
    void OnUpdate(UINT nParam) override;
    // Which seat holds the lock, or -1.
    int LockSeat() const { return IsLock() && m_byLockSeat < kSeatCount ? m_byLockSeat : -1; }

private:
    TableSprites& m_sprites;
};

}  // namespace demo
