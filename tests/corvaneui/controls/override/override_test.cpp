// A program that carries its own bitmap 6001 and face "BTNU": the dialog takes them in place of
// the library's, and what the program does not carry still comes from the library.
#include <tests/corvaneui/controls/controls_fixture.h>

#include <corvaneui/controls/CBaseMsgDlg.h>
#include <platform/user/resources/module.h>

namespace controls_test {
namespace {

using SkinOverrideTest = ControlsTest;

TEST_F(SkinOverrideTest, TheProgramsBackgroundAndNormalFaceAreUsed) {
    ASSERT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(6001), RT_BITMAP), platform::ProgramModule());
    const Image back = ResourceImage(MAKEINTRESOURCEW(6001));
    const Image up = ResourceImage(L"BTNU");    // the program's
    const Image down = ResourceImage(L"BTND");  // the library's
    ASSERT_EQ(back.width, 260);
    ASSERT_NE(AfxFindResourceHandle(L"BTND", RT_BITMAP), platform::ProgramModule());

    CBaseMsgDlg dialog;
    dialog.m_strMsg = L"换肤";
    RECT window{}, ok{}, cancel{};
    Image screen;
    COLORREF okNormal = 0, okPressed = 0;
    const CPoint sample(3, 15);  // on the face, left of the caption
    RunModal([&] { return dialog.DoModal(); },
             {[&](HWND hwnd) {
                  window = WindowRectOf(hwnd);
                  ok = WindowRectOf(GetDlgItem(hwnd, IDOK));
                  cancel = WindowRectOf(GetDlgItem(hwnd, IDCANCEL));
                  screen = ScreenImage(window);
                  okNormal = platform::GetScreenPixel(ok.left + sample.x, ok.top + sample.y);
                  platform::display::InjectMouseMove(ok.left + sample.x, ok.top + sample.y);
                  platform::display::InjectMouseDown(ok.left + sample.x, ok.top + sample.y);
              },
              [&](HWND) {
                  platform::display::ComposeScreen();
                  okPressed = platform::GetScreenPixel(ok.left + sample.x, ok.top + sample.y);
              },
              Key(VK_ESCAPE)});
    EXPECT_EQ(window.right - window.left, back.width);
    EXPECT_EQ(window.bottom - window.top, back.height);
    const Holes holes{RelativeTo(window, ok), RelativeTo(window, cancel),
                      RECT{0, 50, back.width, 72}};
    EXPECT_EQ(Difference(screen, back, holes), "") << "not the program's background";
    EXPECT_EQ(Hex(okNormal), Hex(up.At(sample.x, sample.y)));
    EXPECT_EQ(Hex(okPressed), Hex(down.At(sample.x, sample.y)));
}

}  // namespace
}  // namespace controls_test
