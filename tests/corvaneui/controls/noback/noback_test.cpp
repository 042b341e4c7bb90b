// A program whose bitmap 6001 cannot be loaded: the dialog still shows, at its template's size,
// on a plain face, and still widens for a long message.
#include <tests/corvaneui/controls/controls_fixture.h>

#include <corvaneui/controls/CBaseMsgDlg.h>
#include <platform/user/windows/paint.h>

namespace controls_test {
namespace {

using MissingBackgroundTest = ControlsTest;

TEST_F(MissingBackgroundTest, TheDialogKeepsItsTemplateSizeOnAPlainFace) {
    ASSERT_EQ(ResourceImage(MAKEINTRESOURCEW(6001)).width, 0) << "the bitmap loads after all";
    for (const std::wstring message :
         {L"没有背景", L"没有背景的对话框也要把很长的消息完整地显示出来"}) {
        const int textWidth = MeasureMessage(message).cx;
        CBaseMsgDlg dialog;
        dialog.m_strMsg = message.c_str();
        RECT templateSize{0, 0, 186, 95}, window{};
        Image screen;
        const INT_PTR result =
            RunModal([&] { return dialog.DoModal(); }, {[&](HWND hwnd) {
                                                            MapDialogRect(hwnd, &templateSize);
                                                            window = WindowRectOf(hwnd);
                                                            screen = WindowImage(hwnd);
                                                        },
                                                        Key(VK_RETURN)});
        EXPECT_EQ(result, IDOK);
        // 186 x 95 dialog units at the original's base units, 6 x 13.
        EXPECT_EQ(templateSize.right, 279);
        EXPECT_EQ(templateSize.bottom, 154);
        const int width =
            textWidth < 180 ? templateSize.right : templateSize.right + textWidth - 180;
        EXPECT_EQ(window.right - window.left, width) << textWidth;
        EXPECT_EQ(window.bottom - window.top, templateSize.bottom);
        EXPECT_EQ(dialog.m_dcBack.m_hDC, nullptr);
        const COLORREF face = OnScreen(GetSysColor(COLOR_3DFACE));
        EXPECT_EQ(Hex(screen.At(2, 2)), Hex(face));
        EXPECT_EQ(Hex(screen.At(width - 3, templateSize.bottom - 3)), Hex(face));
    }
}

}  // namespace
}  // namespace controls_test
