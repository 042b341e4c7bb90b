// The class library wrappers: ownership, FromHandle, and selection answering previous wrappers.
#include <gtest/gtest.h>
#include <platform/afx/afx_gdi.h>
#include <platform/gdi/testing.h>

namespace {

TEST(AfxGdi, SelectObjectAnswersThePreviousWrapper) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 8, 4));
    BITMAP bm{};
    EXPECT_EQ(bitmap.GetBitmap(&bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);  // a fresh memory context holds a monochrome bitmap

    CBitmap* previous = dc.SelectObject(&bitmap);
    ASSERT_NE(previous, nullptr);               // a temporary wrapper for the stock bitmap
    EXPECT_EQ(dc.GetCurrentBitmap(), &bitmap);  // the attached wrapper, not a new one
    EXPECT_EQ(dc.SelectObject(previous), &bitmap);
    EXPECT_EQ(CBitmap::FromHandle(static_cast<HBITMAP>(previous->m_hObject)), previous);

    dc.FillSolidRect(0, 0, 2, 2, RGB(255, 255, 255));
    EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 255));
}

TEST(AfxGdi, WrappersFreeWhatTheyOwnAndNotWhatTheyBorrow) {
    HBITMAP handle;
    {
        CBitmap owned;
        ASSERT_TRUE(owned.CreateBitmap(2, 2, 1, 1, nullptr));
        handle = static_cast<HBITMAP>(owned.m_hObject);
        EXPECT_FALSE(owned.CreateBitmap(2, 2, 1, 1, nullptr));  // already holds one
    }
    EXPECT_EQ(GetObjectType(handle), 0u);  // freed with its wrapper

    HBITMAP kept = CreateBitmap(2, 2, 1, 1, nullptr);
    {
        CBitmap borrowed;
        borrowed.Attach(kept);
        EXPECT_EQ(borrowed.Detach(), kept);
    }
    EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_BITMAP));

    // A temporary wrapper goes when its handle is freed; a new handle gets a new one.
    CBitmap* temp = CBitmap::FromHandle(kept);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(CBitmap::FromHandle(kept), temp);
    EXPECT_TRUE(DeleteObject(kept));
    EXPECT_EQ(CBitmap::FromHandle(kept), nullptr);

    HDC raw = CreateCompatibleDC(nullptr);
    CDC* wrapped = CDC::FromHandle(raw);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->GetSafeHdc(), raw);
    DeleteDC(raw);
    EXPECT_EQ(CDC::FromHandle(raw), nullptr);
}

TEST(AfxGdi, DrawingThroughTheWrappers) {
    CDC screen;
    ASSERT_TRUE(screen.CreateDC(L"DISPLAY", nullptr, nullptr, nullptr));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap image;
    ASSERT_TRUE(image.CreateCompatibleBitmap(&screen, 4, 4));
    CBitmap* old = mem.SelectObject(&image);
    mem.FillSolidRect(0, 0, 4, 4, RGB(10, 20, 30));
    RECT r{0, 0, 4, 4};
    EXPECT_TRUE(mem.RectVisible(&r));
    mem.IntersectClipRect(0, 0, 2, 2);
    RECT outside{2, 2, 4, 4};
    EXPECT_FALSE(mem.RectVisible(&outside));
    CDC other;
    other.CreateCompatibleDC(&screen);
    CBitmap target;
    target.CreateCompatibleBitmap(&screen, 8, 8);
    CBitmap* otherOld = other.SelectObject(&target);
    other.SetStretchBltMode(COLORONCOLOR);
    EXPECT_TRUE(other.StretchBlt(0, 0, 8, 8, &mem, 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(other.GetPixel(7, 7), RGB(10, 20, 30));
    EXPECT_TRUE(other.TransparentBlt(0, 0, 4, 4, &mem, 0, 0, 4, 4, RGB(10, 20, 30)));
    other.SelectObject(otherOld);
    mem.SelectObject(old);
    EXPECT_EQ(mem.GetDeviceCaps(LOGPIXELSX), 96);
}

}  // namespace
