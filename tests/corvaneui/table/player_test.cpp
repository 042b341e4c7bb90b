// CPlayer: construction, assignment and Copy, which differ only in the last two numbers.
#include <gtest/gtest.h>

#include <tuple>

#include <corvaneui/table/CPlayer.h>

namespace {

// Every field, for whole-record comparison; the texts as text.
auto Fields(const CPlayer& p) {
    return std::make_tuple(p.m_dwData, std::wstring(p.m_strText1.View()),
                           std::wstring(p.m_strText2.View()), p.m_wData1, p.m_wData2, p.m_nData1,
                           p.m_nData2, p.m_nData3, p.m_nData4, p.m_nData5, p.m_nData6, p.m_nData7,
                           p.m_nData8, p.m_nData9, p.m_nData10, p.m_nData11, p.m_byData1,
                           p.m_byData2, p.m_byData3, p.m_byState, p.m_nBaseValue, p.m_nDelta);
}

CPlayer Sample() {
    CPlayer p;
    p.m_dwData = 0xDEADBEEF;
    p.m_strText1 = L"玩家";
    p.m_strText2 = L"second";
    p.m_wData1 = 1;
    p.m_wData2 = 2;
    int* numbers[] = {&p.m_nData1, &p.m_nData2, &p.m_nData3, &p.m_nData4,  &p.m_nData5, &p.m_nData6,
                      &p.m_nData7, &p.m_nData8, &p.m_nData9, &p.m_nData10, &p.m_nData11};
    for (int i = 0; i < 11; ++i) *numbers[i] = -(i + 1) * 10;
    p.m_nData6 = 500;
    p.m_byData1 = 7;
    p.m_byData2 = 8;
    p.m_byData3 = 9;
    p.m_byState = 2;
    p.m_nBaseValue = 100;
    p.m_nDelta = 7;
    return p;
}

TEST(PlayerTest, ConstructionEmptiesTheTextsAndZeroesTheNumbers) {
    const CPlayer p;
    EXPECT_EQ(Fields(p), Fields(CPlayer{}));
    EXPECT_TRUE(p.m_strText1.IsEmpty());
    EXPECT_EQ(p.m_nData6, 0);
    EXPECT_EQ(p.m_byState, 0);
    EXPECT_EQ(p.m_nDelta, 0);
}

TEST(PlayerTest, AssignmentCopiesEveryFieldAndCopyRestartsTheLastTwo) {
    const CPlayer src = Sample();
    CPlayer assigned;
    assigned = src;
    EXPECT_EQ(Fields(assigned), Fields(src));
    EXPECT_EQ(Fields(CPlayer(src)), Fields(src));

    CPlayer copied;
    copied.Copy(src);
    CPlayer expected = src;
    expected.m_nBaseValue = 500;
    expected.m_nDelta = 0;
    EXPECT_EQ(Fields(copied), Fields(expected));
}

TEST(PlayerTest, CopyFromItselfRestartsOnlyTheLastTwoAndSelfAssignmentNothing) {
    CPlayer p = Sample();
    CPlayer& self = p;
    p = self;
    EXPECT_EQ(Fields(p), Fields(Sample()));

    p.Copy(p);
    CPlayer expected = Sample();
    expected.m_nBaseValue = 500;
    expected.m_nDelta = 0;
    EXPECT_EQ(Fields(p), Fields(expected));
}

TEST(PlayerTest, CopiedTextsAreIndependent) {
    CPlayer src = Sample();
    CPlayer copy = src;
    CPlayer copied;
    copied.Copy(src);
    copy.m_strText1 = L"changed";
    copied.m_strText2 += L"!";
    EXPECT_EQ(src.m_strText1.View(), L"玩家");
    EXPECT_EQ(src.m_strText2.View(), L"second");
}

}  // namespace
