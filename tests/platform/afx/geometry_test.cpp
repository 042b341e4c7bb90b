#include <platform/afx/afx_geometry.h>

#include <gtest/gtest.h>

namespace {

TEST(CRectTest, MeasuresAndTests) {
    const CRect r(10, 20, 40, 60);
    EXPECT_EQ(r.Width(), 30);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.Size(), CSize(30, 40));
    EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
    EXPECT_EQ(r.BottomRight(), CPoint(40, 60));
    EXPECT_EQ(r.CenterPoint(), CPoint(25, 40));
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(40, 59)));
    EXPECT_FALSE(r.IsRectEmpty());
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    EXPECT_FALSE(CRect(5, 5, 5, 9).IsRectNull());
    EXPECT_TRUE(CRect().IsRectNull());
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
}

TEST(CRectTest, EditsAndOperators) {
    CRect r(0, 0, 10, 10);
    r.OffsetRect(5, 5);
    EXPECT_EQ(r, CRect(5, 5, 15, 15));
    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(4, 3, 16, 17));
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(5, 5, 13, 13));
    r += CPoint(1, 1);
    r -= CSize(2, 0);
    EXPECT_EQ(r, CRect(4, 6, 12, 14));
    r &= CRect(10, 0, 20, 8);
    EXPECT_EQ(r, CRect(10, 6, 12, 8));
    r |= CRect(0, 0, 1, 1);
    EXPECT_EQ(r, CRect(0, 0, 12, 8));
    EXPECT_EQ(CRect(0, 0, 5, 5) & CRect(6, 6, 9, 9), CRect());  // no overlap: empty
    EXPECT_EQ(CRect(0, 0, 5, 5) | CRect(), CRect(0, 0, 5, 5));  // empty operand left out

    CRect n(10, 10, 0, 0);
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(0, 0, 10, 10));
    n.MoveToXY(3, 4);
    EXPECT_EQ(n, CRect(3, 4, 13, 14));

    CRect u;
    EXPECT_FALSE(u.IntersectRect(CRect(0, 0, 1, 1), CRect(2, 2, 3, 3)));
    EXPECT_TRUE(u.UnionRect(CRect(0, 0, 1, 1), CRect(2, 2, 3, 3)));
    EXPECT_EQ(u, CRect(0, 0, 3, 3));

    // Passes as a RECT* to the plain functions.
    LPRECT raw = u;
    EXPECT_TRUE(OffsetRect(raw, 1, 1));
    EXPECT_EQ(u, CRect(1, 1, 4, 4));
}

TEST(CPointTest, ArithmeticAndPackedCoordinates) {
    CPoint p(3, 4);
    p += CSize(1, 1);
    p -= CPoint(2, 2);
    EXPECT_EQ(p, CPoint(2, 3));
    EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
    EXPECT_EQ(-p, CPoint(-2, -3));
    // Low and high halves are signed, as message coordinates are.
    EXPECT_EQ(CPoint(static_cast<DWORD>(0xFFFE0005)), CPoint(5, -2));
    EXPECT_EQ(CSize(1, 2) + CSize(3, 4), CSize(4, 6));
}

}  // namespace
