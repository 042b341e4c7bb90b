// CBaseMsgDlg and GameMsg, run modally and driven from the modal loop's idle hook: the plain and
// stretched layouts and their backgrounds, the message, the buttons, dragging and the results.
#include "controls_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <corvaneui/controls/CBaseMsgDlg.h>

namespace controls_test {
namespace {

constexpr int kThreshold = 180;

// What a test saw of a running dialog.
struct Seen {
    RECT window{};
    Image screen;         // the window's pixels
    RECT ok{}, cancel{};  // the buttons, in window coordinates
    bool stretch = false;
};

class MessageDialogTest : public ControlsTest {
protected:
    static Step Look(CBaseMsgDlg& dialog, Seen& seen) {
        return [&dialog, &seen](HWND hwnd) {
            seen.window = WindowRectOf(hwnd);
            seen.screen = WindowImage(hwnd);
            seen.ok = RelativeTo(hwnd, WindowRectOf(GetDlgItem(hwnd, IDOK)));
            seen.cancel = RelativeTo(hwnd, WindowRectOf(GetDlgItem(hwnd, IDCANCEL)));
            seen.stretch = dialog.m_bStretch;
        };
    }

    // Shows `message` and looks at it once everything is painted.
    static Seen Show(const std::wstring& message) {
        CBaseMsgDlg dialog;
        dialog.m_strMsg = message.c_str();
        Seen seen;
        RunModal([&] { return dialog.DoModal(); }, {Look(dialog, seen), Key(VK_ESCAPE)});
        return seen;
    }

    // The background as the dialog should draw it `width` pixels wide: the bitmap's left part,
    // its column 180 repeated, its last 60 columns.
    static Image ExpectedBackground(int width) {
        const Image back = ResourceImage(MAKEINTRESOURCEW(6001));
        if (width == back.width) return back;
        Image out{width, back.height,
                  std::vector<COLORREF>(static_cast<std::size_t>(width * back.height))};
        for (int y = 0; y < back.height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int source = x >= width - 60 ? x - (width - 60) + 176 : x >= 180 ? 180 : x;
                out.At(x, y) = back.At(source, y);
            }
        }
        return out;
    }

    // The background with the message drawn as the dialog draws it: one line in the message
    // font, black, centred across the window with its top at y 50.
    static Image ExpectedFace(int width, const std::wstring& message) {
        Canvas canvas(ExpectedBackground(width));
        HFONT font = CreateMessageFont();
        HGDIOBJ old = SelectObject(canvas.dc(), font);
        SetBkMode(canvas.dc(), TRANSPARENT);
        SetTextColor(canvas.dc(), RGB(0, 0, 0));
        const SIZE line = MeasureLine(font, message);
        RECT r{0, 50, width, 60 + line.cy};
        DrawTextW(canvas.dc(), message.c_str(), static_cast<int>(message.size()), &r,
                  DT_SINGLELINE | DT_CENTER);
        SelectObject(canvas.dc(), old);
        DeleteObject(font);
        return canvas.Take();
    }
};

TEST_F(MessageDialogTest, AShortMessageShowsThePlainBitmapCentredWithTheButtonsOfTheTemplate) {
    const Image back = ResourceImage(MAKEINTRESOURCEW(6001));
    ASSERT_EQ(back.width, 236);
    ASSERT_EQ(back.height, 150);
    for (const std::wstring message : {L"确定要离开吗?", L"", L"两行\n消息"}) {
        SCOPED_TRACE(testing::Message() << "message of " << message.size() << " characters");
        ASSERT_LT(MeasureMessage(message).cx, kThreshold);
        CBaseMsgDlg dialog;
        dialog.m_strMsg = message.c_str();
        Seen seen;
        RECT templateOk{14, 61, 14 + 50, 61 + 16}, templateCancel{87, 61, 87 + 50, 61 + 16};
        RECT baseUnits{0, 0, 4, 8};
        RunModal([&] { return dialog.DoModal(); }, {[&](HWND hwnd) {
                                                        MapDialogRect(hwnd, &templateOk);
                                                        MapDialogRect(hwnd, &templateCancel);
                                                        MapDialogRect(hwnd, &baseUnits);
                                                    },
                                                    Look(dialog, seen), Key(VK_ESCAPE)});
        // The template's font, 8-point "MS Sans Serif", measures as the original's: base units
        // of 6 x 13, which put OK at x 21 and Cancel at x 131.
        EXPECT_EQ(baseUnits.right, 6);
        EXPECT_EQ(baseUnits.bottom, 13);
        EXPECT_EQ(templateOk.left, 21);
        EXPECT_EQ(templateCancel.left, 131);
        EXPECT_FALSE(seen.stretch);
        const SIZE screen = platform::display::ScreenSize();
        EXPECT_EQ(seen.window.left, (screen.cx - 236) / 2);
        EXPECT_EQ(seen.window.top, (screen.cy - 150) / 2);
        EXPECT_EQ(seen.window.right - seen.window.left, 236);
        EXPECT_EQ(seen.window.bottom - seen.window.top, 150);
        // The buttons keep the template's places and take their faces' size.
        const Image face = ResourceImage(L"BTNU");
        EXPECT_EQ(seen.ok.left, templateOk.left);
        EXPECT_EQ(seen.ok.top, templateOk.top);
        EXPECT_EQ(seen.cancel.left, templateCancel.left);
        EXPECT_EQ(seen.ok.right - seen.ok.left, face.width);
        EXPECT_EQ(seen.cancel.bottom - seen.cancel.top, face.height);
        // Message drawn once, on one unscaled copy of the bitmap; the empty one draws nothing.
        EXPECT_EQ(Difference(seen.screen, ExpectedFace(236, message), {seen.ok, seen.cancel}), "");
        if (message.empty()) {
            EXPECT_EQ(Difference(seen.screen, back, {seen.ok, seen.cancel}), "");
        }
    }
}

TEST_F(MessageDialogTest, ALongMessageWidensTheWindowAndStretchesOneColumn) {
    const std::wstring message = L"您的网络连接已经断开，请检查网络设置后重新登录游戏服务器。";
    const int textWidth = MeasureMessage(message).cx;
    ASSERT_GT(textWidth, kThreshold + 60) << "wide enough to show the stretched strip";
    const Seen seen = Show(message);
    const int width = 236 + textWidth - kThreshold;
    EXPECT_TRUE(seen.stretch);
    EXPECT_EQ(seen.window.right - seen.window.left, width);
    EXPECT_EQ(seen.window.bottom - seen.window.top, 150);
    const SIZE screen = platform::display::ScreenSize();
    EXPECT_EQ(seen.window.left, (screen.cx - width) / 2);

    const int half = width / 2;
    EXPECT_EQ(seen.ok.left, half - 95);
    EXPECT_EQ(seen.cancel.left, half + 10);
    for (const RECT& b : {seen.ok, seen.cancel}) {
        EXPECT_EQ(b.top, 92);
        EXPECT_EQ(b.right - b.left, 72);
        EXPECT_EQ(b.bottom - b.top, 22);
    }
    EXPECT_EQ(Difference(seen.screen, ExpectedFace(width, message), {seen.ok, seen.cancel}), "");

    // No seam where the pieces meet: away from the logo, neighbours across each join differ by
    // at most one level per channel.
    auto close = [](COLORREF a, COLORREF b) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                         static_cast<int>((b >> shift) & 0xFF)) > 1)
                return false;
        }
        return true;
    };
    const Image plain = ExpectedBackground(width);
    for (int y = 0; y < 150; ++y) {
        for (int join : {180, width - 60}) {
            EXPECT_TRUE(close(plain.At(join - 1, y), plain.At(join, y)))
                << "seam at x " << join << ", y " << y << ": " << Hex(plain.At(join - 1, y))
                << " | " << Hex(plain.At(join, y));
        }
    }
}

TEST_F(MessageDialogTest, From180To184PixelsTheRightEndMovesOutWithoutAStrip) {
    const Image back = ResourceImage(MAKEINTRESOURCEW(6001));
    for (int textWidth = kThreshold; textWidth <= kThreshold + 4; ++textWidth) {
        const std::wstring message = MessageOfWidth(textWidth);
        ASSERT_FALSE(message.empty()) << "no message measures " << textWidth;
        const Seen seen = Show(message);
        const int width = 236 + textWidth - kThreshold;
        EXPECT_TRUE(seen.stretch) << textWidth;
        ASSERT_EQ(seen.window.right - seen.window.left, width) << textWidth;
        // The plain bitmap up to the moved right end, then its last 60 columns.
        Image expected{width, 150, {}};
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < width; ++x) {
                expected.pixels.push_back(x < width - 60 ? back.At(x, y)
                                                         : back.At(x - (width - 60) + 176, y));
            }
        }
        const Holes holes{seen.ok, seen.cancel, RECT{0, 50, width, 72}};
        EXPECT_EQ(Difference(seen.screen, expected, holes), "") << textWidth;
        if (textWidth == kThreshold) {
            EXPECT_EQ(Difference(seen.screen, back, holes), "");
        }
    }
}

TEST_F(MessageDialogTest, OneObjectShownTwiceLooksTheSameBothTimes) {
    CBaseMsgDlg dialog;
    dialog.m_strMsg = L"您的网络连接已经断开，请检查网络设置后重新登录。";
    Seen first, second;
    EXPECT_EQ(RunModal([&] { return dialog.DoModal(); }, {Look(dialog, first), Key(VK_RETURN)}),
              IDOK);
    EXPECT_EQ(RunModal([&] { return dialog.DoModal(); }, {Look(dialog, second), Key(VK_ESCAPE)}),
              IDCANCEL);
    EXPECT_TRUE(second.stretch);
    EXPECT_EQ(Difference(second.screen, first.screen), "");
}

TEST_F(MessageDialogTest, TheCaptionSitsAt20By5InEachButton) {
    CBaseMsgDlg dialog;
    dialog.m_strMsg = L"提示";
    Seen seen;
    HFONT buttonFont = nullptr;
    RunModal([&] { return dialog.DoModal(); },
             {[&](HWND hwnd) {
                  buttonFont = reinterpret_cast<HFONT>(
                      SendMessageW(GetDlgItem(hwnd, IDOK), WM_GETFONT, 0, 0));
                  Look(dialog, seen)(hwnd);
              },
              Key(VK_ESCAPE)});
    // Drawn in the button's own font and colour onto the normal face.
    const Image face = ResourceImage(L"BTNU");
    for (const auto& [caption, place] : {std::pair{L"确  定", seen.ok}, {L"取  消", seen.cancel}}) {
        const Image drawn = Crop(seen.screen, place);
        Canvas canvas(face);
        HGDIOBJ old = buttonFont ? SelectObject(canvas.dc(), buttonFont) : nullptr;
        SetBkMode(canvas.dc(), TRANSPARENT);
        SetTextColor(canvas.dc(), GetSysColor(COLOR_BTNTEXT));
        const SIZE extent = MeasureLine(buttonFont, caption);
        RECT cell{20, 5, 20 + extent.cx, 5 + extent.cy};
        DrawTextW(canvas.dc(), caption, -1, &cell, DT_SINGLELINE | DT_CENTER);
        if (old) SelectObject(canvas.dc(), old);
        EXPECT_EQ(Difference(drawn, canvas.Take()), "");
        // And the ink lies within the measured cell at (20, 5).
        const RECT ink = Ink(drawn, face);
        EXPECT_LT(ink.left, ink.right) << "no caption drawn";
        EXPECT_GE(ink.left, 20);
        EXPECT_GE(ink.top, 5);
        EXPECT_LE(ink.right, 20 + extent.cx);
        EXPECT_LE(ink.bottom, 5 + extent.cy);
    }
}

TEST_F(MessageDialogTest, TheTopTwentyNineRowsDragTheWindow) {
    for (const auto& [below, drags] : {std::pair{0, true}, {28, true}, {29, false}}) {
        RECT before{}, after{};
        const INT_PTR result = RunModal(
            [] { return GameMsg(L"拖动", nullptr); },
            {[&](HWND hwnd) {
                 before = WindowRectOf(hwnd);
                 const int x = before.left + 150, y = before.top + below;
                 platform::display::InjectMouseMove(x, y);
                 platform::display::InjectMouseDown(x, y);
             },
             [&](HWND) {
                 platform::display::InjectMouseMove(before.left + 190, before.top + below + 30);
             },
             [&](HWND) {
                 platform::display::InjectMouseUp(before.left + 190, before.top + below + 30);
             },
             [&](HWND hwnd) { after = WindowRectOf(hwnd); }, Key(VK_ESCAPE)});
        EXPECT_EQ(result, IDCANCEL) << below;
        EXPECT_EQ(after.left - before.left, drags ? 40 : 0) << below << " rows below the top";
        EXPECT_EQ(after.top - before.top, drags ? 30 : 0) << below << " rows below the top";
    }
}

TEST_F(MessageDialogTest, GameMsgAnswersTheButtonOrKey) {
    auto click = [](int id) {
        return [id](HWND hwnd) {
            const RECT r = WindowRectOf(GetDlgItem(hwnd, id));
            platform::display::InjectMouseMove(r.left + 5, r.top + 5);
            platform::display::InjectMouseDown(r.left + 5, r.top + 5);
            platform::display::InjectMouseUp(r.left + 5, r.top + 5);
        };
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;  // one an idle turn
        int result;
    };
    const Step tabThenEnter = [](HWND) {
        platform::display::InjectKey(VK_TAB);
        platform::display::InjectKey(VK_RETURN);
    };
    for (const Case& c :
         {Case{"OK", {click(IDOK)}, IDOK}, Case{"Enter", {Key(VK_RETURN)}, IDOK},
          Case{"Cancel", {click(IDCANCEL)}, IDCANCEL}, Case{"Escape", {Key(VK_ESCAPE)}, IDCANCEL},
          Case{"Tab to Cancel, Enter, in one batch", {tabThenEnter}, IDCANCEL},
          Case{"Tab to Cancel, then Enter", {Key(VK_TAB), Key(VK_RETURN)}, IDCANCEL},
          Case{"closed", {[](HWND d) { PostMessageW(d, WM_CLOSE, 0, 0); }}, IDCANCEL}}) {
        EXPECT_EQ(RunModal([] { return GameMsg(L"确定吗?", nullptr); }, c.steps), c.result)
            << c.name;
        EXPECT_EQ(GetTopWindow(nullptr), nullptr) << c.name << ": the dialog is still there";
    }
}

TEST_F(MessageDialogTest, GameMsgIsModalToItsParent) {
    HWND owner = CreateWindowExW(0, L"Button", L"owner", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
    CWnd* parent = CWnd::FromHandle(owner);
    bool disabledWhileShown = false;
    RunModal([&] { return GameMsg(L"模态", parent); },
             {[&](HWND) { disabledWhileShown = !IsWindowEnabled(owner); }, Key(VK_RETURN)});
    EXPECT_TRUE(disabledWhileShown);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// With nothing to drive the in-memory screen nobody could answer the box: GameMsg says so on
// standard error and answers -1 at once instead of waiting forever.
TEST_F(MessageDialogTest, GameMsgThatNothingCouldAnswerDoesNotWait) {
    ASSERT_FALSE(platform::ModalLoopsCanBeAnswered());
    // Ends a box that waits after all, so that the test fails instead of hanging.
    std::atomic<bool> returned{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 200 && !returned; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (HWND box = returned ? nullptr : GetTopWindow(nullptr)) {
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    });
    testing::internal::CaptureStderr();
    const int result = GameMsg(L"没有人能回答", nullptr);
    returned = true;
    const std::string printed = testing::internal::GetCapturedStderr();
    watchdog.join();
    EXPECT_EQ(result, -1);
    EXPECT_NE(printed.find("没有人能回答"), std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_EQ(GetTopWindow(nullptr), nullptr);
}

TEST_F(MessageDialogTest, RunTimeClass) {
    CBaseMsgDlg dialog;
    EXPECT_STREQ(dialog.GetRuntimeClass()->m_lpszClassName, "CBaseMsgDlg");
    EXPECT_EQ(RUNTIME_CLASS(CBaseMsgDlg)->m_pBaseClass, RUNTIME_CLASS(CDialog));
    EXPECT_EQ(CRuntimeClass::FromName("CBaseMsgDlg"), RUNTIME_CLASS(CBaseMsgDlg));
    EXPECT_FALSE(dialog.m_bStretch);
    EXPECT_TRUE(dialog.m_strMsg.IsEmpty());
    EXPECT_EQ(dialog.m_dcBack.m_hDC, nullptr);
}

}  // namespace
}  // namespace controls_test
