#include <platform/user/windows/rect.h>

#include <gtest/gtest.h>

namespace {

bool Same(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != FALSE;
}

struct TwoRectCase {
    const char* name;
    RECT a, b;
    BOOL result;
    RECT expected;
};

TEST(RectFunctions, UnionRectLeavesOutEmptyOperands) {
    const TwoRectCase cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 5, 20, 15}, TRUE, {0, 0, 20, 15}},
        {"disjoint", {0, 0, 2, 2}, {8, 9, 10, 12}, TRUE, {0, 0, 10, 12}},
        {"first empty (zero width)", {-50, -50, -50, 40}, {1, 2, 3, 4}, TRUE, {1, 2, 3, 4}},
        {"second empty (inverted)", {1, 2, 3, 4}, {10, 10, 0, 0}, TRUE, {1, 2, 3, 4}},
        {"both empty", {5, 5, 5, 9}, {7, 7, 3, 3}, FALSE, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        RECT out{99, 99, 99, 99};
        EXPECT_EQ(UnionRect(&out, &c.a, &c.b), c.result) << c.name;
        EXPECT_TRUE(Same(out, c.expected)) << c.name;
    }
}

TEST(RectFunctions, IntersectRectIsEmptyAndFalseWithoutOverlap) {
    const TwoRectCase cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, -5, 20, 6}, TRUE, {5, 0, 10, 6}},
        {"contained", {0, 0, 10, 10}, {2, 3, 4, 5}, TRUE, {2, 3, 4, 5}},
        {"touching edges share no pixel", {0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}},
        {"apart", {0, 0, 1, 1}, {5, 5, 6, 6}, FALSE, {0, 0, 0, 0}},
        {"empty operand inside the other", {0, 0, 10, 10}, {3, 3, 3, 8}, FALSE, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        RECT out{99, 99, 99, 99};
        EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), c.result) << c.name;
        EXPECT_TRUE(Same(out, c.expected)) << c.name;
    }
}

TEST(RectFunctions, PtInRectExcludesRightAndBottom) {
    const RECT r{10, 20, 30, 40};
    const struct {
        POINT pt;
        BOOL inside;
    } cases[] = {{{10, 20}, TRUE},  {{29, 39}, TRUE}, {{30, 25}, FALSE},
                 {{15, 40}, FALSE}, {{9, 25}, FALSE}, {{15, 19}, FALSE}};
    for (const auto& c : cases) {
        EXPECT_EQ(PtInRect(&r, c.pt), c.inside) << c.pt.x << "," << c.pt.y;
    }
    const RECT empty{5, 5, 5, 5};
    EXPECT_FALSE(PtInRect(&empty, POINT{5, 5}));
}

TEST(RectFunctions, EditingFunctions) {
    RECT r;
    ASSERT_TRUE(SetRect(&r, 1, 2, 3, 4));
    OffsetRect(&r, 10, -2);
    EXPECT_TRUE(Same(r, RECT{11, 0, 13, 2}));
    InflateRect(&r, 1, 2);
    EXPECT_TRUE(Same(r, RECT{10, -2, 14, 4}));
    InflateRect(&r, -3, 0);
    EXPECT_TRUE(IsRectEmpty(&r));  // left 13 > right 11
    RECT copy{};
    ASSERT_TRUE(CopyRect(&copy, &r));
    EXPECT_TRUE(Same(copy, r));
    SetRectEmpty(&r);
    EXPECT_TRUE(Same(r, RECT{0, 0, 0, 0}));
}

TEST(RectFunctions, NullPointersAnswerFalse) {
    RECT r{0, 0, 1, 1};
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(CopyRect(&r, nullptr));
    EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
    EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
    EXPECT_FALSE(EqualRect(&r, nullptr));
    EXPECT_TRUE(IsRectEmpty(nullptr));
    EXPECT_FALSE(UnionRect(nullptr, &r, &r));
}

TEST(RectFunctions, OffsetWrapsInsteadOfOverflowing) {
    RECT r{0x7FFFFFFF - 1, 0, 0x7FFFFFFF, 1};
    ASSERT_TRUE(OffsetRect(&r, 2, 0));
    EXPECT_EQ(r.left, INT32_MIN);
}

TEST(RectFunctions, SubtractRectCutsOnlyWhereWhatIsLeftIsARectangle) {
    const TwoRectCase cases[] = {
        {"corner only: a whole", {10, 10, 100, 100}, {50, 50, 150, 150}, TRUE, {10, 10, 100, 100}},
        {"whole height from the right",
         {10, 10, 100, 100},
         {50, 10, 150, 150},
         TRUE,
         {10, 10, 50, 100}},
        {"whole height from the left",
         {10, 10, 100, 100},
         {0, 0, 30, 100},
         TRUE,
         {30, 10, 100, 100}},
        {"whole width from the top", {10, 10, 100, 100}, {0, 0, 200, 40}, TRUE, {10, 40, 100, 100}},
        {"whole width from the bottom",
         {10, 10, 100, 100},
         {10, 60, 100, 100},
         TRUE,
         {10, 10, 100, 60}},
        {"a band through the middle",
         {10, 10, 100, 100},
         {0, 40, 200, 60},
         TRUE,
         {10, 10, 100, 100}},
        {"apart", {10, 10, 100, 100}, {200, 200, 300, 300}, TRUE, {10, 10, 100, 100}},
        {"covered", {10, 10, 100, 100}, {0, 0, 100, 100}, FALSE, {0, 0, 0, 0}},
        {"a empty", {10, 10, 10, 100}, {0, 0, 1, 1}, FALSE, {0, 0, 0, 0}},
        {"b empty", {10, 10, 100, 100}, {20, 20, 20, 20}, TRUE, {10, 10, 100, 100}},
    };
    for (const auto& c : cases) {
        RECT out{99, 99, 99, 99};
        EXPECT_EQ(SubtractRect(&out, &c.a, &c.b), c.result) << c.name;
        EXPECT_TRUE(Same(out, c.expected)) << c.name;
    }
    RECT out;
    const RECT r{0, 0, 1, 1};
    EXPECT_FALSE(SubtractRect(nullptr, &r, &r));
    EXPECT_FALSE(SubtractRect(&out, nullptr, &r));
}

}  // namespace
