// Queue round trips, composition and a game's frame, beside the plainest code doing the job.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <vector>

#include <platform/gdi/gdi.h>
#include <platform/user/display/display.h>
#include <platform/user/windows/message_queue.h>
#include <platform/user/windows/window.h>

namespace {

LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER) {
        benchmark::DoNotOptimize(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeWindow(int x, int y, int w, int h) {
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = CountingProc;
        wc.lpszClassName = L"BenchWindow";
        return RegisterClassExW(&wc);
    }();
    (void)atom;
    return CreateWindowExW(0, L"BenchWindow", L"", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr,
                           nullptr, nullptr, nullptr);
}

constexpr int kBatch = 256;

void BM_PostThenDispatch(benchmark::State& state) {
    HWND hwnd = MakeWindow(0, 0, 1, 1);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);  // first paint
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) PostMessageW(hwnd, WM_USER, static_cast<WPARAM>(i), 0);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    DestroyWindow(hwnd);
}
BENCHMARK(BM_PostThenDispatch);

// Anchor: the same messages through a plain deque and a direct call.
void BM_DequeThenCall(benchmark::State& state) {
    std::deque<MSG> queue;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            queue.push_back(MSG{nullptr, WM_USER, static_cast<WPARAM>(i), 0, 0, {}});
        }
        while (!queue.empty()) {
            CountingProc(nullptr, queue.front().message, queue.front().wParam, 0);
            queue.pop_front();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_DequeThenCall);

// Ten 320 x 240 windows, overlapping, on the 1024 x 768 screen, all of them moved by a pixel
// before each composition, so that all of their area is composed again.
void BM_ComposeScreen(benchmark::State& state) {
    std::vector<HWND> windows;
    for (int i = 0; i < 10; ++i) windows.push_back(MakeWindow(i * 60, i * 40, 320, 240));
    platform::display::ComposeScreen();
    int shift = 0;
    for (auto _ : state) {
        shift ^= 1;
        for (int i = 0; i < 10; ++i)
            MoveWindow(windows[i], i * 60 + shift, i * 40, 320, 240, FALSE);
        platform::display::ComposeScreen();
    }
    state.SetBytesProcessed(state.iterations() * 10 * 320 * 240 * 4);
    for (HWND hwnd : windows) DestroyWindow(hwnd);
}
BENCHMARK(BM_ComposeScreen);

// A game's frame on the headless display: a 640 x 480 window whose context the game keeps for
// its loop, then the present of the idle step. Range 0: nothing drawn in the frame; 1: a 24 x 24
// chip moved by 4 pixels (the felt drawn where it was).
void BM_GameFrame(benchmark::State& state) {
    platform::display::SelectBackend("headless");
    HWND hwnd = MakeWindow(0, 0, 640, 480);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    HDC held = GetDC(hwnd);
    HBRUSH felt = CreateSolidBrush(RGB(20, 110, 50));
    HBRUSH chip = CreateSolidBrush(RGB(200, 30, 40));
    RECT all{0, 0, 640, 480};
    FillRect(held, &all, felt);
    platform::display::Present();
    const bool drawing = state.range(0) == 1;
    int x = 0;
    for (auto _ : state) {
        if (drawing) {
            RECT was{x, 200, x + 24, 224};
            x = (x + 4) % 600;
            RECT now{x, 200, x + 24, 224};
            FillRect(held, &was, felt);
            FillRect(held, &now, chip);
        }
        platform::display::Present();
    }
    DeleteObject(felt);
    DeleteObject(chip);
    ReleaseDC(hwnd, held);
    DestroyWindow(hwnd);
}
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(1);

// Anchor: clearing the screen and copying the same window bytes with memset and memcpy.
void BM_MemcpyWindows(benchmark::State& state) {
    const platform::ScreenSurface screen = platform::GetScreenSurface();
    std::vector<BYTE> window(320 * 240 * 4, 0x5A);
    for (auto _ : state) {
        std::memset(screen.pixels, 0, static_cast<std::size_t>(screen.pitch) * screen.height);
        for (int i = 0; i < 10; ++i) {
            for (int row = 0; row < 240; ++row) {
                BYTE* dst = screen.pixels + (i * 40 + row) * screen.pitch + i * 60 * 4;
                std::memcpy(dst, window.data() + row * 320 * 4, 320 * 4);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 10 * 320 * 240 * 4);
}
BENCHMARK(BM_MemcpyWindows);

}  // namespace

BENCHMARK_MAIN();
