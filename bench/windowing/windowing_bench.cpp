// Queue round trips and composition, each beside the plainest code doing the same job.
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

// Ten 320 x 240 windows, overlapping, on the 1024 x 768 screen.
void BM_ComposeScreen(benchmark::State& state) {
    std::vector<HWND> windows;
    for (int i = 0; i < 10; ++i) windows.push_back(MakeWindow(i * 60, i * 40, 320, 240));
    platform::display::ComposeScreen();
    for (auto _ : state) platform::display::ComposeScreen();
    state.SetBytesProcessed(state.iterations() * 10 * 320 * 240 * 4);
    for (HWND hwnd : windows) DestroyWindow(hwnd);
}
BENCHMARK(BM_ComposeScreen);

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
