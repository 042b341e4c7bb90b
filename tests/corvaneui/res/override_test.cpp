// A program's own resources come before CorvaneUI's.
#include <gtest/gtest.h>

#include <platform/afx/afx_module.h>
#include <platform/afx/afx_string.h>
#include <platform/user/resources/module.h>
#include <platform/user/resources/packed_dib.h>
#include <platform/user/resources/resource.h>
#include <tests/corvaneui/res/ui_module.h>

namespace {

TEST(ResourceOverride, ProgramBitmapReplacesTheLibrarys) {
    const HMODULE ui = CorvaneUiModule();
    ASSERT_NE(ui, nullptr) << "CorvaneUI did not attach";
    const HINSTANCE found = AfxFindResourceHandle(MAKEINTRESOURCEW(6001), RT_BITMAP);
    ASSERT_EQ(found, platform::ProgramModule());
    const HRSRC res = FindResourceW(found, MAKEINTRESOURCEW(6001), RT_BITMAP);
    platform::DibView dib;
    ASSERT_TRUE(platform::DecodePackedDib(LockResource(LoadResource(found, res)),
                                          SizeofResource(found, res), dib));
    EXPECT_EQ(dib.width, 4);
    EXPECT_EQ(dib.height, 3);

    // What the program does not carry still comes from the library, names in any case.
    EXPECT_EQ(AfxFindResourceHandle(L"btnU", RT_BITMAP), ui);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(6000), RT_DIALOG), ui);
}

TEST(ResourceOverride, StringsLoadThroughTheSearch) {
    CString s(L"unchanged");
    EXPECT_TRUE(s.LoadString(17));
    EXPECT_EQ(s, L"覆盖 override");
    EXPECT_FALSE(s.LoadString(18));
    EXPECT_EQ(s, L"覆盖 override");
}

}  // namespace
