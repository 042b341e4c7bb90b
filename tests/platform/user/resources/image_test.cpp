#include <platform/user/resources/image.h>

#include <gtest/gtest.h>

#include <platform/gdi/gdi.h>
#include <platform/gdi/testing.h>
#include <platform/user/resources/resource.h>
#include <tests/platform/user/res_builder.h>

namespace {

using platform::ResId;

class LoadImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 5 x 3 of one colour, and an 8-bit 2 x 1 bitmap with a two-entry palette.
        std::string indexed;
        testing_res::PutU32(indexed, 40);
        testing_res::PutU32(indexed, 2);
        testing_res::PutU32(indexed, 1);
        testing_res::PutU16(indexed, 1);
        testing_res::PutU16(indexed, 8);
        for (int i = 0; i < 4; ++i) testing_res::PutU32(indexed, 0);
        testing_res::PutU32(indexed, 2);  // colours used
        testing_res::PutU32(indexed, 0);
        indexed += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);  // red, blue
        indexed += std::string("\x01\x00\x00\x00", 4);
        // 32 bits with bit fields whose red and blue masks trade places: one red pixel.
        std::string swapped;
        for (unsigned v : {40u, 1u, 1u}) testing_res::PutU32(swapped, v);
        testing_res::PutU16(swapped, 1);
        testing_res::PutU16(swapped, 32);
        testing_res::PutU32(swapped, 3);  // BI_BITFIELDS
        for (int i = 0; i < 5; ++i) testing_res::PutU32(swapped, 0);
        for (unsigned mask : {0xFFu, 0xFF00u, 0xFF0000u, 0xFFu}) testing_res::PutU32(swapped, mask);
        bytes_ = testing_res::BuildRes({
            {ResId::Id(2), ResId::Name(L"SWAPPED"), 2052, swapped},
            {ResId::Id(2), ResId::Id(6001), 2052, testing_res::SolidBitmap(5, 3, 10, 200, 30)},
            {ResId::Id(2), ResId::Name(L"INDEXED"), 2052, indexed},
            {ResId::Id(2), ResId::Name(L"BROKEN"), 2052, "not a bitmap"},
        });
        ASSERT_TRUE(platform::RegisterModuleResources(module_, bytes_.data(), bytes_.size()));
    }
    void TearDown() override {
        platform::UnregisterModuleResources(module_);
        platform::SetDisplayDepthForTesting(32);
    }

    static BITMAP Describe(HANDLE bitmap) {
        BITMAP bm{};
        EXPECT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
        return bm;
    }

    HMODULE module_ = reinterpret_cast<HMODULE>(ULONG_PTR{0x7000});
    std::string bytes_;
};

TEST_F(LoadImageTest, DibSectionKeepsTheResourcesDepthAndPixels) {
    HANDLE image = LoadImageW(module_, MAKEINTRESOURCEW(6001), IMAGE_BITMAP, 0, 0,
                              LR_CREATEDIBSECTION | LR_DEFAULTSIZE);
    ASSERT_NE(image, nullptr);
    const BITMAP bm = Describe(image);
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    ASSERT_NE(bm.bmBits, nullptr);
    const BYTE* px = static_cast<const BYTE*>(bm.bmBits);
    EXPECT_EQ(px[0], 30);  // blue, green, red
    EXPECT_EQ(px[1], 200);
    EXPECT_EQ(px[2], 10);
    DeleteObject(image);

    HANDLE indexed = LoadImageW(module_, L"indexed", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(Describe(indexed).bmBitsPixel, 8);
    DeleteObject(indexed);
}

TEST_F(LoadImageTest, WithoutDibSectionTheBitmapHasTheDisplayFormat) {
    for (int depth : {32, 16, 8}) {
        ASSERT_TRUE(platform::SetDisplayDepthForTesting(depth));
        HBITMAP bitmap = LoadBitmapW(module_, L"INDEXED");
        ASSERT_NE(bitmap, nullptr) << depth;
        const BITMAP bm = Describe(bitmap);
        EXPECT_EQ(bm.bmWidth, 2);
        EXPECT_EQ(bm.bmHeight, 1);
        EXPECT_EQ(bm.bmBitsPixel, depth);
        EXPECT_EQ(bm.bmBits, nullptr);
        if (depth == 32) {
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, bitmap);
            EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
            EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        DeleteObject(bitmap);
    }
}

TEST_F(LoadImageTest, BitFieldsThatGdiDoesNotTakeLoadAsDecoded) {
    for (UINT flags : {0u, static_cast<UINT>(LR_CREATEDIBSECTION)}) {
        HANDLE image = LoadImageW(module_, L"SWAPPED", IMAGE_BITMAP, 0, 0, flags);
        ASSERT_NE(image, nullptr) << flags;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, image);
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0)) << flags;
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(image);
    }
}

TEST_F(LoadImageTest, StretchesToAskedSize) {
    HANDLE image = LoadImageW(module_, MAKEINTRESOURCEW(6001), IMAGE_BITMAP, 10, 6, 0);
    ASSERT_NE(image, nullptr);
    const BITMAP bm = Describe(image);
    EXPECT_EQ(bm.bmWidth, 10);
    EXPECT_EQ(bm.bmHeight, 6);
    DeleteObject(image);
}

TEST_F(LoadImageTest, FailuresGiveNull) {
    EXPECT_EQ(LoadImageW(module_, L"MISSING", IMAGE_BITMAP, 0, 0, 0), nullptr);
    EXPECT_EQ(LoadImageW(module_, L"BROKEN", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
    EXPECT_EQ(LoadImageW(module_, MAKEINTRESOURCEW(6001), IMAGE_ICON, 0, 0, 0), nullptr);
    EXPECT_EQ(LoadImageW(module_, MAKEINTRESOURCEW(6001), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE),
              nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(6001)), nullptr);
}

}  // namespace
