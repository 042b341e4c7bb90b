#include <corvaneui/table/CPlayer.h>

void CPlayer::Copy(const CPlayer& src) {
    // Read before the assignment, which may be from this very record.
    const int baseValue = src.m_nData6;
    *this = src;
    m_nBaseValue = baseValue;
    m_nDelta = 0;
}
