// Dialogs from templates in memory: layout in dialog units, the dialog keys, modal loops.
#include <tests/platform/user/window_test_support.h>

#include <platform/gdi/gdi.h>
#include <platform/user/resources/resource.h>

namespace windowing_test {
namespace {

using platform::display::InjectKey;
using platform::display::InjectKeyDown;
using platform::display::InjectKeyUp;
using platform::display::InjectMouseDown;
using platform::display::InjectMouseUp;

std::vector<Event>& DialogLog() {
    static std::vector<Event> log;
    return log;
}

// Ends the dialog with the id of any command, as a typical dialog procedure does.
INT_PTR EndingProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogLog().push_back(Event{dialog, msg, wParam, lParam});
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// OK (default push, id 1), Cancel (id 2) and a third button (id 7), all tab stops.
std::vector<BYTE> ThreeButtons() {
    return DialogBuilder(WS_POPUP | WS_VISIBLE, 10, 10, 186, 95)
        .Button(IDOK, L"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 14, 61, 50, 16)
        .Button(IDCANCEL, L"Cancel", WS_VISIBLE | WS_TABSTOP, 87, 61, 50, 16)
        .Button(7, L"Other", WS_VISIBLE | WS_TABSTOP, 140, 61, 40, 16)
        .Bytes();
}

class WindowDialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        DialogLog().clear();
    }
    // Runs the dialog modally; `drive` is called once from the idle hook, then the hook only
    // advances the clock.
    INT_PTR RunModal(const std::vector<BYTE>& bytes, HWND owner, std::function<void(HWND)> drive) {
        bool driven = false;
        platform::SetModalIdleHook([&](HWND dialog) {
            if (!driven) {
                driven = true;
                drive(dialog);
            } else {
                platform::AdvanceClockForTesting(10);
            }
        });
        return DialogBoxFromBytes(nullptr, bytes.data(), bytes.size(), owner, EndingProc, 0);
    }
};

TEST_F(WindowDialogTest, LayoutIsInDialogUnitsOfTheTemplateFont) {
    const auto bytes = ThreeButtons();
    HWND dialog =
        CreateDialogFromBytes(nullptr, bytes.data(), bytes.size(), nullptr, EndingProc, 0);
    ASSERT_NE(dialog, nullptr);
    // The base units, measured here from the template font: 8 points at 96 DPI.
    HFONT measureFont =
        CreateFontW(-11, 0, 0, 0, 400, FALSE, FALSE, FALSE, 1, 0, 0, 0, 0, L"MS Sans Serif");
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, measureFont);
    SIZE letters{};
    GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                          &letters);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(measureFont);
    const int bx = (letters.cx / 26 + 1) / 2, by = tm.tmHeight;
    ASSERT_GT(bx, 0);
    ASSERT_GT(by, 0);
    auto px = [bx](int units) { return (units * bx + 2) / 4; };
    auto py = [by](int units) { return (units * by + 4) / 8; };

    RECT r;
    GetWindowRect(dialog, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right - r.left, r.bottom - r.top}),
              (std::vector<LONG>{px(10), py(10), px(186), py(95)}));
    HWND ok = GetDlgItem(dialog, IDOK);
    ASSERT_NE(ok, nullptr);
    GetWindowRect(ok, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&r), 2);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right - r.left, r.bottom - r.top}),
              (std::vector<LONG>{px(14), py(61), px(50), py(16)}));
    wchar_t text[16];
    GetWindowTextW(GetDlgItem(dialog, IDCANCEL), text, 16);
    EXPECT_STREQ(text, L"Cancel");
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(units.right, bx);
    EXPECT_EQ(units.bottom, by);
    const LRESULT font = SendMessageW(dialog, WM_GETFONT, 0, 0);
    EXPECT_NE(font, 0);  // the template's font, for the dialog and its controls
    EXPECT_EQ(SendMessageW(ok, WM_GETFONT, 0, 0), font);
    // WM_INITDIALOG answered TRUE: the first tab stop has the focus.
    EXPECT_EQ(GetFocus(), ok);
    // The dialog procedure hears of the font before it initialises.
    std::vector<UINT> order;
    WPARAM initFocus = 0;
    for (const Event& e : DialogLog()) {
        if (e.message == WM_SETFONT || e.message == WM_INITDIALOG) order.push_back(e.message);
        if (e.message == WM_INITDIALOG) initFocus = e.wParam;
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_SETFONT, WM_INITDIALOG}));
    EXPECT_EQ(initFocus, reinterpret_cast<WPARAM>(ok));
    EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST_F(WindowDialogTest, KeysAndCloseEndTheModalLoopWithTheirCommands) {
    struct Case {
        const char* name;
        std::function<void(HWND)> drive;
        INT_PTR result;
    };
    const Case cases[] = {
        {"Enter clicks the default button", [](HWND) { InjectKey(VK_RETURN); }, IDOK},
        {"Escape cancels", [](HWND) { InjectKey(VK_ESCAPE); }, IDCANCEL},
        {"WM_CLOSE cancels", [](HWND d) { PostMessageW(d, WM_CLOSE, 0, 0); }, IDCANCEL},
        {"Tab twice, then Space on the focus",
         [](HWND) {
             InjectKey(VK_TAB);
             InjectKey(VK_TAB);
             InjectKey(VK_SPACE);
         },
         7},
        {"Shift+Tab wraps backwards",
         [](HWND) {
             InjectKeyDown(VK_SHIFT);
             InjectKey(VK_TAB);
             InjectKeyUp(VK_SHIFT);
             InjectKey(VK_SPACE);
         },
         7},
        {"EndDialog from outside", [](HWND d) { EndDialog(d, 1234); }, 1234},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunModal(ThreeButtons(), nullptr, c.drive), c.result) << c.name;
        EXPECT_EQ(GetTopWindow(nullptr), nullptr) << c.name;  // the dialog is gone
    }
}

TEST_F(WindowDialogTest, EnterClicksTheFocusedPushButtonElseTheDefault) {
    // OK (default push), Cancel (push), a check box (8) and an owner-drawn button (9).
    const std::vector<BYTE> bytes =
        DialogBuilder(WS_POPUP | WS_VISIBLE, 10, 10, 186, 95)
            .Button(IDOK, L"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 14, 61, 30, 16)
            .Button(IDCANCEL, L"Cancel", WS_VISIBLE | WS_TABSTOP, 50, 61, 30, 16)
            .Button(8, L"Check", WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX, 86, 61, 30, 16)
            .Button(9, L"Picture", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 122, 61, 30, 16)
            .Bytes();
    struct Case {
        const char* name;
        int tabs;
        INT_PTR result;
    };
    for (const Case& c : {Case{"on OK", 0, IDOK}, Case{"on Cancel", 1, IDCANCEL},
                          Case{"on the check box", 2, IDOK}, Case{"on the picture", 3, 9}}) {
        const INT_PTR result = RunModal(bytes, nullptr, [&](HWND) {
            for (int i = 0; i < c.tabs; ++i) InjectKey(VK_TAB);
            InjectKey(VK_RETURN);
        });
        EXPECT_EQ(result, c.result) << "Enter with the focus " << c.name;
    }
}

TEST_F(WindowDialogTest, MouseClickOnAButtonEndsTheDialog) {
    const INT_PTR result = RunModal(ThreeButtons(), nullptr, [](HWND dialog) {
        RECT r;
        GetWindowRect(GetDlgItem(dialog, IDCANCEL), &r);
        InjectMouseDown(r.left + 3, r.top + 3);
        InjectMouseUp(r.left + 3, r.top + 3);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(WindowDialogTest, OwnerIsDisabledDuringTheLoopOnly) {
    HWND owner = CreateTop(0, 0, 300, 300);
    BOOL enabledInside = TRUE;
    const INT_PTR result = RunModal(ThreeButtons(), owner, [&](HWND dialog) {
        enabledInside = IsWindowEnabled(owner);
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner);
        InjectKey(VK_ESCAPE);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(enabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Destroyed without EndDialog: the loop ends and the owner comes back all the same.
    EXPECT_EQ(RunModal(ThreeButtons(), owner, [](HWND dialog) { DestroyWindow(dialog); }), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(WindowDialogTest, DefaultIdCanBeMovedAndFailuresAnswerMinusOne) {
    const auto bytes = ThreeButtons();
    HWND dialog =
        CreateDialogFromBytes(nullptr, bytes.data(), bytes.size(), nullptr, EndingProc, 0);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    SendMessageW(dialog, DM_SETDEFID, 7, 0);
    EXPECT_EQ(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), 7);
    EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(dialog, 7), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    DestroyWindow(dialog);

    const std::vector<BYTE> truncated(bytes.begin(), bytes.end() - 10);
    EXPECT_EQ(
        DialogBoxFromBytes(nullptr, truncated.data(), truncated.size(), nullptr, EndingProc, 0),
        -1);
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(999), nullptr, EndingProc, 0), -1);
    EXPECT_EQ(GetTopWindow(nullptr), nullptr);
}

// The loop calls the hook it was given, not a copy: a mutable lambda counts across idle calls.
// A hook that replaces itself is still whole for the rest of its call, and the next idle call is
// the new hook's.
TEST_F(WindowDialogTest, TheModalIdleHookKeepsItsStateAndMayReplaceItself) {
    std::vector<std::string> seen;
    int calls = 0;  // outside the hook, so that a hook that forgets its count still ends
    platform::SetModalIdleHook([&, count = 0, name = std::string("first")](HWND) mutable {
        seen.push_back(name + " " + std::to_string(++count));
        if (count == 3 || ++calls == 10) {
            platform::SetModalIdleHook([&](HWND ending) {
                seen.push_back("second");
                EndDialog(ending, 5);
            });
            seen.push_back(name + " still " + std::to_string(count));
        }
    });
    const auto bytes = ThreeButtons();
    EXPECT_EQ(DialogBoxFromBytes(nullptr, bytes.data(), bytes.size(), nullptr, EndingProc, 0), 5);
    EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "first 2", "first 3", "first still 3",
                                              "second"}));
}

TEST_F(WindowDialogTest, QuitEndsTheModalLoopAndIsPassedOn) {
    EXPECT_EQ(RunModal(ThreeButtons(), nullptr, [](HWND) { PostQuitMessage(5); }), -1);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 5u);
}

}  // namespace
}  // namespace windowing_test
