// Update regions, erasing, painting clipped to the update rectangle.
#include <tests/platform/user/window_test_support.h>

#include <platform/gdi/gdi.h>

namespace windowing_test {
namespace {

class WindowPaintTest : public WindowTest {};

TEST_F(WindowPaintTest, InvalidateThenEraseThenPaint) {
    HWND hwnd = CreateTop(0, 0, 40, 30);
    Pump();  // the first paint
    RECT r;
    EXPECT_FALSE(GetUpdateRect(hwnd, &r, FALSE));
    Log().clear();

    const RECT a{2, 3, 10, 8};
    InvalidateRect(hwnd, &a, TRUE);
    const RECT b{20, 10, 25, 12};
    InvalidateRect(hwnd, &b, FALSE);
    ASSERT_TRUE(GetUpdateRect(hwnd, &r, FALSE));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{2, 3, 25, 12}));  // the bounding rectangle

    PAINTSTRUCT seen{};
    CurrentHandler() = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_ERASEBKGND) return 0;  // did not erase: fErase tells the painter
        if (msg != WM_PAINT) return std::nullopt;
        BeginPaint(h, &seen);
        EndPaint(h, &seen);
        return 0;
    };
    Pump();
    // The erase is sent from BeginPaint, inside WM_PAINT.
    EXPECT_EQ(Filtered({WM_ERASEBKGND, WM_PAINT}),
              (std::vector<std::pair<HWND, UINT>>{{hwnd, WM_PAINT}, {hwnd, WM_ERASEBKGND}}));
    EXPECT_TRUE(seen.fErase);
    EXPECT_EQ(seen.rcPaint.left, 2);
    EXPECT_EQ(seen.rcPaint.bottom, 12);
    EXPECT_FALSE(GetUpdateRect(hwnd, &r, FALSE));
    Log().clear();
    Pump();
    EXPECT_EQ(Count(hwnd, WM_PAINT), 0);  // validated: no second paint
}

TEST_F(WindowPaintTest, PaintDrawsOnlyInsideTheUpdateRectangle) {
    HWND hwnd = CreateTop(0, 0, 20, 20);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HBRUSH fill = red;
    CurrentHandler() = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_ERASEBKGND) return 1;
        if (msg != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        const RECT all{0, 0, 20, 20};
        FillRect(dc, &all, fill);  // tries to paint everything
        EndPaint(h, &ps);
        return 0;
    };
    Pump();
    fill = blue;
    const RECT part{5, 5, 10, 10};
    InvalidateRect(hwnd, &part, FALSE);
    Pump();
    HDC dc = GetDC(hwnd);
    EXPECT_EQ(GetPixel(dc, 7, 7), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 4, 7), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
    ReleaseDC(hwnd, dc);
    CurrentHandler() = nullptr;
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(WindowPaintTest, ShowingAWindowRepaintsItsChildrenWhole) {
    HWND top = CreateTop(0, 0, 80, 60, /*visible=*/false);
    HWND child = CreateChild(top, 1, 5, 5, 10, 10);
    Pump();
    // Grown while its parent is hidden, without a repaint of its own.
    SetWindowPos(child, nullptr, 0, 0, 40, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    ValidateRect(child, nullptr);
    ShowWindow(top, SW_SHOW);
    RECT r;
    ASSERT_TRUE(GetUpdateRect(child, &r, FALSE));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{0, 0, 40, 30}));
}

TEST_F(WindowPaintTest, ValidateAndUpdateWindow) {
    HWND hwnd = CreateTop(0, 0, 20, 20);
    Pump();
    InvalidateRect(hwnd, nullptr, TRUE);
    const RECT top{0, 0, 20, 5};
    ValidateRect(hwnd, &top);
    RECT r;
    ASSERT_TRUE(GetUpdateRect(hwnd, &r, FALSE));
    EXPECT_EQ(r.top, 5);  // a band across the whole width comes off
    Log().clear();
    UpdateWindow(hwnd);  // paints now, without the loop
    EXPECT_EQ(Count(hwnd, WM_PAINT), 1);
    ValidateRect(hwnd, nullptr);
    EXPECT_FALSE(GetUpdateRect(hwnd, &r, FALSE));
    Log().clear();
    ShowWindow(hwnd, SW_HIDE);
    InvalidateRect(hwnd, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Count(hwnd, WM_PAINT), 0);  // hidden windows wait
}

TEST_F(WindowPaintTest, DefaultEraseUsesTheClassBrush) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = L"TestWhiteBackground";
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, L"TestWhiteBackground", L"", WS_POPUP | WS_VISIBLE, 0, 0, 8, 8,
                                nullptr, nullptr, nullptr, nullptr);
    Pump();
    HDC dc = GetDC(hwnd);
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 255, 255));
    ReleaseDC(hwnd, dc);
}

TEST_F(WindowPaintTest, ResizingRepaintsAndKeepsTheDrawing) {
    HWND hwnd = CreateTop(0, 0, 10, 10);
    Pump();
    HDC dc = GetDC(hwnd);
    SetPixel(dc, 2, 2, RGB(1, 2, 3));
    ReleaseDC(hwnd, dc);
    Log().clear();
    CurrentHandler() = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_ERASEBKGND) return 1;
        return std::nullopt;
    };
    SetWindowPos(hwnd, nullptr, 0, 0, 30, 30, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(Count(hwnd, WM_PAINT), 1);
    dc = GetDC(hwnd);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(1, 2, 3));
    EXPECT_NE(GetPixel(dc, 25, 25), CLR_INVALID);  // the surface grew
    ReleaseDC(hwnd, dc);
    Log().clear();
    SetWindowPos(hwnd, nullptr, 0, 0, 40, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    Pump();
    EXPECT_EQ(Count(hwnd, WM_PAINT), 0);
}

}  // namespace
}  // namespace windowing_test
