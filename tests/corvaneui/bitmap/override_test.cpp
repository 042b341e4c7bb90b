// A program's own bitmap replaces the library's of the same id; the rest still comes from the
// library.
#include <tests/corvaneui/bitmap/bitmap_fixture.h>

namespace {

using namespace bitmap_test;

TEST(ProgramResource, OverridesTheLibrarysBitmap6001) {
    CBitmapEx own;
    ASSERT_TRUE(own.LoadBitmapW(6001u));
    ASSERT_EQ(own.GetWidth(), 5);
    ASSERT_EQ(own.GetHeight(), 3);
    Canvas canvas(5, 3);
    own.Draw(canvas.dc(), 0, 0);
    ShownColours shown;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(canvas.At(x, y), shown(RGB(40 * x + 10, 80 * y + 20, 200))) << x << "," << y;
        }
    }
    CBitmapEx library;
    ASSERT_TRUE(library.LoadBitmapW(L"BTNU"));
    EXPECT_EQ(library.GetWidth(), 72);
}

}  // namespace
