#pragma once
// Shared by the controls tests: images of bitmaps and of the screen to compare, the message
// font's measurements, a modal dialog driven step by step from the modal loop's idle hook, and a
// fixture that leaves no window, hook or clock behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <platform/gdi/gdi.h>
#include <platform/gdi/objects/screen.h>
#include <platform/gdi/text/font.h>
#include <platform/gdi/text/text.h>
#include <platform/user/dialogs/dialog.h>
#include <platform/user/display/display.h>
#include <platform/user/resources/image.h>
#include <platform/user/resources/resource.h>
#include <platform/user/windows/input.h>
#include <platform/user/windows/message_queue.h>
#include <platform/user/windows/ui_clock.h>
#include <platform/user/windows/window.h>

#include <platform/afx/afx_module.h>

namespace controls_test {

// Pixels, row by row, as COLORREF.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;

    COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    COLORREF& At(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

inline Image ImageOfDC(HDC dc, int width, int height) {
    Image image{width, height, {}};
    image.pixels.reserve(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.pixels.push_back(GetPixel(dc, x, y));
    }
    return image;
}

inline Image ImageOfBitmap(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return {};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    Image image = ImageOfDC(dc, info.bmWidth, info.bmHeight);
    SelectObject(dc, old);
    DeleteDC(dc);
    return image;
}

// A bitmap resource as the application's resource search finds it (program first).
inline Image ResourceImage(LPCWSTR name) {
    HBITMAP bitmap = LoadBitmapW(AfxFindResourceHandle(name, RT_BITMAP), name);
    Image image = ImageOfBitmap(bitmap);
    if (bitmap) DeleteObject(bitmap);
    return image;
}

// The composed screen inside a rectangle in screen coordinates.
inline Image ScreenImage(const RECT& r) {
    platform::display::ComposeScreen();
    Image image{r.right - r.left, r.bottom - r.top, {}};
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x)
            image.pixels.push_back(platform::GetScreenPixel(x, y));
    }
    return image;
}

inline Image WindowImage(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return ScreenImage(r);
}

// Areas of an image that a comparison leaves out.
using Holes = std::vector<RECT>;

inline bool InHoles(const Holes& holes, int x, int y) {
    for (const RECT& h : holes) {
        if (x >= h.left && x < h.right && y >= h.top && y < h.bottom) return true;
    }
    return false;
}

// A colour as the screen shows it: at 8 and 16 bits not every colour is one of the display's.
inline COLORREF OnScreen(COLORREF c) {
    const HDC screen = GetDC(nullptr);
    const COLORREF shown = GetNearestColor(screen, c);
    ReleaseDC(nullptr, screen);
    return shown;
}

inline std::string Hex(COLORREF c) {
    std::ostringstream out;
    out << "rgb(" << (c & 0xFF) << "," << ((c >> 8) & 0xFF) << "," << ((c >> 16) & 0xFF) << ")";
    return out.str();
}

// "" when `actual` shows `expected` (sizes equal, every pixel outside the holes equal), else
// the first difference.
inline std::string Difference(const Image& actual, const Image& expected, const Holes& holes = {}) {
    if (actual.width != expected.width || actual.height != expected.height) {
        std::ostringstream out;
        out << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
            << "x" << expected.height;
        return out.str();
    }
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (InHoles(holes, x, y) || actual.At(x, y) == expected.At(x, y)) continue;
            std::ostringstream out;
            out << "pixel (" << x << ", " << y << ") is " << Hex(actual.At(x, y)) << ", expected "
                << Hex(expected.At(x, y));
            return out.str();
        }
    }
    return "";
}

// The smallest rectangle holding the pixels where the images differ; empty when none do.
inline RECT Ink(const Image& drawn, const Image& under) {
    RECT box{drawn.width, drawn.height, 0, 0};
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            if (drawn.At(x, y) == under.At(x, y)) continue;
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    }
    if (box.right <= box.left) box = RECT{0, 0, 0, 0};
    return box;
}

// The part of an image inside r.
inline Image Crop(const Image& image, const RECT& r) {
    Image out{r.right - r.left, r.bottom - r.top, {}};
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) out.pixels.push_back(image.At(x, y));
    }
    return out;
}

// A memory context holding a copy of an image, for drawing expected pictures.
class Canvas {
public:
    explicit Canvas(const Image& image) {
        HDC screen = GetDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(screen, image.width, image.height);
        ReleaseDC(nullptr, screen);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bitmap_);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) SetPixel(dc_, x, y, image.At(x, y));
        }
        width_ = image.width;
        height_ = image.height;
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    Image Take() const { return ImageOfDC(dc_, width_, height_); }

private:
    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// The message font: "宋体", 12 pixels.
inline HFONT CreateMessageFont() {
    return CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"宋体");
}

// One line of text measured as DrawTextW does it (DT_CALCRECT | DT_SINGLELINE), in `font`.
inline SIZE MeasureLine(HFONT font, const std::wstring& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_CENTER);
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

inline SIZE MeasureMessage(const std::wstring& text) {
    HFONT font = CreateMessageFont();
    const SIZE size = MeasureLine(font, text);
    DeleteObject(font);
    return size;
}

// A message whose measured width in the message font is exactly `width`, built from characters
// of different widths; "" when none of the candidates can make it.
inline std::wstring MessageOfWidth(int width) {
    // Latin letters of the CJK face are all one width; accented and fallback glyphs fill in.
    const std::wstring pieces[] = {L"测", L"W", L"a", L"Ă", L"ď", L"ƒ", L"\u2009", L"\u200A"};
    std::vector<std::pair<std::wstring, int>> measured;
    for (const std::wstring& p : pieces) measured.emplace_back(p, MeasureMessage(p).cx);
    // The fewest pieces that add up to `width`, widest pieces first.
    std::vector<std::wstring> best(static_cast<std::size_t>(width + 1));
    std::vector<bool> reached(static_cast<std::size_t>(width + 1), false);
    reached[0] = true;
    for (int w = 1; w <= width; ++w) {
        for (const auto& [piece, pw] : measured) {
            if (pw <= 0 || pw > w || !reached[static_cast<std::size_t>(w - pw)]) continue;
            std::wstring candidate = best[static_cast<std::size_t>(w - pw)] + piece;
            if (!reached[static_cast<std::size_t>(w)] ||
                candidate.size() < best[static_cast<std::size_t>(w)].size()) {
                best[static_cast<std::size_t>(w)] = candidate;
                reached[static_cast<std::size_t>(w)] = true;
            }
        }
    }
    if (!reached[static_cast<std::size_t>(width)]) return L"";
    const std::wstring& text = best[static_cast<std::size_t>(width)];
    // Widths add up unless the font kerns; take the sum only when the whole measures the same.
    return MeasureMessage(text).cx == width ? text : L"";
}

// One thing done to a modal dialog from its idle loop.
using Step = std::function<void(HWND dialog)>;

// Runs `doModal` with the steps taken one per idle turn of the modal loop: each step finds the
// queue empty (everything before it handled and painted). After the last step the test clock
// moves on 10 ms a turn; a dialog still open after 500 more turns is ended with kStuck.
constexpr INT_PTR kStuck = 99;
inline INT_PTR RunModal(const std::function<INT_PTR()>& doModal, std::vector<Step> steps) {
    std::size_t next = 0;
    int idleTurns = 0;
    platform::SetModalIdleHook([&](HWND dialog) {
        if (next < steps.size()) {
            steps[next++](dialog);
        } else if (++idleTurns > 500) {
            EndDialog(dialog, kStuck);
        } else {
            platform::AdvanceClockForTesting(10);
        }
    });
    const INT_PTR result = doModal();
    platform::SetModalIdleHook(nullptr);
    return result;
}

// Mouse input, in screen coordinates, a step each.
inline Step MoveTo(int x, int y) {
    return [=](HWND) { platform::display::InjectMouseMove(x, y); };
}
inline Step Press(int x, int y) {
    return [=](HWND) { platform::display::InjectMouseDown(x, y); };
}
inline Step Release(int x, int y) {
    return [=](HWND) { platform::display::InjectMouseUp(x, y); };
}
inline Step Key(UINT vk) {
    return [=](HWND) { platform::display::InjectKey(vk); };
}
inline Step Advance(DWORD ms) {
    return [=](HWND) { platform::AdvanceClockForTesting(ms); };
}

inline RECT WindowRectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// A rectangle in screen coordinates moved into those of a window at `outer`, whose top-left
// corner is 0, 0.
inline RECT RelativeTo(const RECT& outer, const RECT& screenRect) {
    return RECT{screenRect.left - outer.left, screenRect.top - outer.top,
                screenRect.right - outer.left, screenRect.bottom - outer.top};
}
inline RECT RelativeTo(HWND outer, const RECT& screenRect) {
    return RelativeTo(WindowRectOf(outer), screenRect);
}

// Every test starts on the test clock with the modal loop undriven and ends with its windows,
// hooks, focus and capture gone.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::UseTestClock();
        SetDoubleClickTime(0);
        platform::display::InjectMouseMove(0, 0);
        Pump();
    }
    void TearDown() override {
        platform::SetModalIdleHook(nullptr);
        ReleaseCapture();
        SetFocus(nullptr);
        while (HWND top = GetTopWindow(nullptr)) DestroyWindow(top);
        Pump();
        platform::UseRealClock();
    }

    // Dispatches everything the queue has now (paint and due timers included).
    static void Pump() {
        MSG msg;
        for (int guard = 0; guard < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
             ++guard) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
};

}  // namespace controls_test
