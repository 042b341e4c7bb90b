// MessageBoxW in a program that loads CorvaneUI: a modal box on the window system, answered by
// its buttons, Enter and Escape.
#include "controls_fixture.h"

#include <platform/kernel/message_box.h>
#include <platform/user/windows/paint.h>

namespace controls_test {
namespace {

using MessageBoxWindowTest = ControlsTest;

std::wstring TextOf(HWND hwnd) {
    wchar_t buffer[64] = {};
    GetWindowTextW(hwnd, buffer, 64);
    return buffer;
}

TEST_F(MessageBoxWindowTest, TheBoxIsAModalWindowShowingItsText) {
    HWND owner = CreateWindowExW(0, L"Button", L"owner", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
    const std::wstring text = L"Network版本不匹配";
    bool shown = false, ownerDisabled = false;
    std::wstring caption, okLabel;
    RECT ink{};
    COLORREF buttonFace = 0;
    RECT before{}, after{};
    const INT_PTR result = RunModal(
        [&] { return MessageBoxW(owner, text.c_str(), nullptr, MB_OK); },
        {[&](HWND box) {
             shown = IsWindowVisible(box) && GetWindow(box, GW_OWNER) == owner;
             ownerDisabled = !IsWindowEnabled(owner);
             caption = TextOf(box);
             okLabel = TextOf(GetDlgItem(box, IDOK));
             // Above the buttons, whose labels are drawn in the same colour.
             const Image whole = WindowImage(box);
             const RECT ok = RelativeTo(box, WindowRectOf(GetDlgItem(box, IDOK)));
             const Image screen = Crop(whole, RECT{0, 0, whole.width, ok.top});
             // The button is painted whole, not only as it was before the box was laid
             // out.
             buttonFace = whole.At(ok.right - 4, ok.bottom - 4);
             Image plain = screen;
             const COLORREF ink0 = GetSysColor(COLOR_WINDOWTEXT);
             for (COLORREF& p : plain.pixels) p = p == ink0 ? ink0 + 1 : p;  // text ink removed
             ink = Ink(screen, plain);
         },
         // Dragged by its title band.
         [&](HWND box) {
             before = WindowRectOf(box);
             platform::display::InjectMouseMove(before.left + 30, before.top + 3);
             platform::display::InjectMouseDown(before.left + 30, before.top + 3);
         },
         [&](HWND) { platform::display::InjectMouseMove(before.left + 50, before.top + 13); },
         [&](HWND) { platform::display::InjectMouseUp(before.left + 50, before.top + 13); },
         [&](HWND box) { after = WindowRectOf(box); }, Key(VK_RETURN)});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(after.left - before.left, 20);
    EXPECT_EQ(after.top - before.top, 10);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(caption.empty()) << "a box without a caption gets the default one";
    EXPECT_FALSE(okLabel.empty());
    EXPECT_EQ(Hex(buttonFace), Hex(OnScreen(GetSysColor(COLOR_BTNFACE))));
    // The text's ink spans most of its measured width.
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                             0, L"宋体");
    const int width = MeasureLine(font, text).cx;
    DeleteObject(font);
    EXPECT_GT(ink.right - ink.left, width / 2);
    EXPECT_LE(ink.right - ink.left, width);
}

TEST_F(MessageBoxWindowTest, ButtonsEnterAndEscapeAnswer) {
    auto click = [](int id) {
        return [id](HWND box) {
            const RECT r = WindowRectOf(GetDlgItem(box, id));
            platform::display::InjectMouseMove(r.left + 5, r.top + 5);
            platform::display::InjectMouseDown(r.left + 5, r.top + 5);
            platform::display::InjectMouseUp(r.left + 5, r.top + 5);
        };
    };
    struct Case {
        const char* name;
        UINT type;
        std::vector<Step> steps;
        int result;
    };
    const Case cases[] = {
        {"OK, Escape", MB_OK, {Key(VK_ESCAPE)}, IDOK},
        {"OK/Cancel, Escape", MB_OKCANCEL, {Key(VK_ESCAPE)}, IDCANCEL},
        {"OK/Cancel, Cancel clicked", MB_OKCANCEL, {click(IDCANCEL)}, IDCANCEL},
        {"OK/Cancel, closed",
         MB_OKCANCEL,
         {[](HWND box) { PostMessageW(box, WM_CLOSE, 0, 0); }},
         IDCANCEL},
        {"Yes/No, Enter", MB_YESNO, {Key(VK_RETURN)}, IDYES},
        {"Yes/No, No clicked", MB_YESNO, {click(IDNO)}, IDNO},
        {"Yes/No, second default, Enter", MB_YESNO | 0x100u, {Key(VK_RETURN)}, IDNO},
        {"Yes/No, Escape is no answer", MB_YESNO, {Key(VK_ESCAPE), Key(VK_RETURN)}, IDYES},
        {"Abort/Retry/Ignore, Ignore clicked", MB_ABORTRETRYIGNORE, {click(IDIGNORE)}, IDIGNORE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            RunModal([&] { return MessageBoxW(nullptr, L"继续?", L"标题", c.type); }, c.steps),
            c.result)
            << c.name;
        EXPECT_EQ(GetTopWindow(nullptr), nullptr) << c.name << ": the box is still there";
    }
}

// With nothing to drive the in-memory screen nobody could answer a window: the box goes to the
// stand-in that was there before the UI library, instead of waiting forever.
TEST_F(MessageBoxWindowTest, HeadlessWithoutADriverFallsBackToTheStandIn) {
    ASSERT_FALSE(platform::HasModalIdleHook());
    testing::internal::CaptureStderr();
    const int result = MessageBoxW(nullptr, L"Network版本不匹配", nullptr, MB_OK);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, IDOK);
    EXPECT_NE(printed.find("Network版本不匹配"), std::string::npos);
}

}  // namespace
}  // namespace controls_test
