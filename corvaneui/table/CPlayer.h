#pragma once
// CPlayer: the plain record of one player as a game program keeps it: two texts and a fixed set
// of numbers and bytes whose meaning belongs to the game program, with two rules of this
// library: m_byState 2 means that the player is playing (CGTable::IsPlaying), and Copy takes a
// record over while restarting m_nBaseValue from the source's m_nData6 and m_nDelta from 0.
// Tables refer to players by pointer and never own them. Not meant as a polymorphic base: the
// destructor is not virtual.
#include <platform/afx/afx_string.h>
#include <platform/base/export.h>
#include <platform/base/types.h>

class CORVANE_API CPlayer {
public:
    // Empty texts, every number 0.
    CPlayer() = default;
    // Every field copied, the texts as independent copies.
    CPlayer(const CPlayer& src) = default;
    // Every field copied in field order; assigning a record to itself changes nothing.
    CPlayer& operator=(const CPlayer& src) = default;
    ~CPlayer() = default;

    // m_dwData to m_byState copied as by assignment, then m_nBaseValue = src.m_nData6 and
    // m_nDelta = 0. Copying a record from itself only restarts those two.
    void Copy(const CPlayer& src);

    DWORD m_dwData = 0;
    CString m_strText1;
    CString m_strText2;
    WORD m_wData1 = 0;
    WORD m_wData2 = 0;
    int m_nData1 = 0;
    int m_nData2 = 0;
    int m_nData3 = 0;
    int m_nData4 = 0;
    int m_nData5 = 0;
    int m_nData6 = 0;  // Copy's new base value
    int m_nData7 = 0;
    int m_nData8 = 0;
    int m_nData9 = 0;
    int m_nData10 = 0;
    int m_nData11 = 0;
    BYTE m_byData1 = 0;
    BYTE m_byData2 = 0;
    BYTE m_byData3 = 0;
    BYTE m_byState = 0;  // kPlayerStatePlaying: the player is playing
    int m_nBaseValue = 0;
    int m_nDelta = 0;
};

// The m_byState value of a player who is playing.
inline constexpr BYTE kPlayerStatePlaying = 2;
