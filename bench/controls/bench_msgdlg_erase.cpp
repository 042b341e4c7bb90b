// CBaseMsgDlg's WM_ERASEBKGND onto a memory context of the display's format: the plain layout
// (one copy of the background) and a stretched one (three pieces, a column stretched between
// them), beside a single BitBlt of the same size from a memory context, its anchor. Bytes per
// second count the window's pixels (4 bytes each), so the rates compare directly.
#include <benchmark/benchmark.h>

#include <memory>

#include <corvaneui/controls/CBaseMsgDlg.h>
#include <platform/gdi/gdi.h>
#include <platform/user/windows/window.h>

namespace {

// A memory context with a bitmap of the screen's format selected.
struct Surface {
    Surface(int width, int height) {
        dc = ::CreateCompatibleDC(nullptr);
        bitmap = ::CreateCompatibleBitmap(nullptr, width, height);
        previous = ::SelectObject(dc, bitmap);
    }
    ~Surface() {
        ::SelectObject(dc, previous);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

void Erase(benchmark::State& state, const wchar_t* message) {
    CBaseMsgDlg dialog;
    dialog.m_strMsg = message;
    if (!dialog.Create(CBaseMsgDlg::IDD)) {
        state.SkipWithError("the dialog could not be created");
        return;
    }
    RECT r{};
    ::GetWindowRect(dialog.m_hWnd, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    Surface target(width, height);
    for (auto _ : state) {
        ::SendMessageW(dialog.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(target.dc), 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * width * height * 4);
    state.counters["width"] = width;
    dialog.DestroyWindow();
}

void BM_ErasePlain(benchmark::State& state) {
    Erase(state, L"确定要退出游戏吗?");
}
void BM_EraseStretched(benchmark::State& state) {
    Erase(state, L"您的网络连接已经断开，请检查网络设置后重新登录游戏服务器。");
}

// The anchor: one copy of a 236 x 150 background.
void BM_BitBltAnchor(benchmark::State& state) {
    Surface source(236, 150), target(236, 150);
    for (auto _ : state) {
        ::BitBlt(target.dc, 0, 0, 236, 150, source.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 236 * 150 * 4);
}

BENCHMARK(BM_ErasePlain);
BENCHMARK(BM_EraseStretched);
BENCHMARK(BM_BitBltAnchor);

}  // namespace

BENCHMARK_MAIN();
