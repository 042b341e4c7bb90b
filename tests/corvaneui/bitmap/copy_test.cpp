// Copies share one image, which the last holder deletes.
#include <memory>

#include <tests/corvaneui/bitmap/bitmap_fixture.h>

namespace {

using namespace bitmap_test;

bool Alive(HBITMAP h) {
    return ::GetObjectType(h) == OBJ_BITMAP;
}

class Copy : public BitmapTest {};

TEST_F(Copy, SharesSizesAndPixels) {
    TestBitmap source;
    ASSERT_TRUE(source.LoadBitmapW(L"BTNU"));
    source.SetFrameSize(24, 11);
    const TestBitmap copy(source);
    EXPECT_EQ(copy.Image(), source.Image());
    EXPECT_EQ(copy.GetWidth(), 72);
    EXPECT_EQ(copy.GetHeight(), 22);
    EXPECT_EQ(copy.FrameWidth(), 24);
    EXPECT_EQ(copy.FrameHeight(), 11);
    TestBitmap drawable(copy);
    EXPECT_EQ(DrawnPixels(drawable), DrawnPixels(source));

    // The conversion operator hands out the image member itself.
    CBitmap* member = source;
    EXPECT_EQ(member->m_hObject, source.Image());
    BITMAP bm{};
    EXPECT_NE(member->GetBitmap(&bm), 0);
    EXPECT_EQ(bm.bmWidth, 72);
}

TEST_F(Copy, LastHolderDeletesTheImageWhateverTheOrder) {
    for (bool sourceFirst : {true, false}) {
        SCOPED_TRACE(sourceFirst ? "source dies first" : "copies die first");
        auto source = std::make_unique<TestBitmap>();
        ASSERT_TRUE(source->LoadBitmapW(L"BTNU"));
        const std::vector<COLORREF> pixels = DrawnPixels(*source);
        auto copy = std::make_unique<TestBitmap>(*source);
        auto copyOfCopy = std::make_unique<TestBitmap>(*copy);
        const HBITMAP image = source->Image();

        (sourceFirst ? source : copyOfCopy).reset();
        EXPECT_TRUE(Alive(image));
        copy.reset();
        EXPECT_TRUE(Alive(image));
        TestBitmap& last = sourceFirst ? *copyOfCopy : *source;
        EXPECT_EQ(DrawnPixels(last), pixels);
        (sourceFirst ? copyOfCopy : source).reset();
        EXPECT_FALSE(Alive(image));
    }
}

TEST_F(Copy, LoadingIntoOneLeavesTheOtherItsImage) {
    TestBitmap source;
    ASSERT_TRUE(source.LoadBitmapW(L"BTNU"));
    const std::vector<COLORREF> pixels = DrawnPixels(source);
    const HBITMAP first = source.Image();
    {
        TestBitmap copy(source);
        ASSERT_TRUE(copy.LoadBitmapW(6001u));
        EXPECT_EQ(copy.GetWidth(), 236);
        EXPECT_EQ(source.Image(), first);
        EXPECT_EQ(DrawnPixels(source), pixels);
    }
    EXPECT_TRUE(Alive(first));
    ASSERT_TRUE(source.LoadBitmapW(6001u));
    EXPECT_FALSE(Alive(first));
}

TEST_F(Copy, OfAnEmptyObjectHasNoImage) {
    const TestBitmap empty;
    TestBitmap copy(empty);
    EXPECT_EQ(copy.Image(), nullptr);
    EXPECT_EQ(copy.GetWidth(), 0);
    Canvas canvas(4, 4);
    const std::vector<COLORREF> before = canvas.Pixels();
    copy.DrawTransparent(canvas.dc(), 0, 0, RGB(1, 2, 3));
    EXPECT_EQ(canvas.Pixels(), before);
}

}  // namespace
