// The table scene: a CGTable with seated CPlayers inside a CGameScene of moving sprites, run
// for --steps game steps onto a memory context, each step repainting only the scene's
// invalidate rectangle; the last frame is saved as scene.bmp (CBitmapEx::SaveBmp) and, through
// the display, as scene.png.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <corvaneui/table/CPlayer.h>
#include <platform/afx/afx_gdi.h>
#include <platform/gdi/objects/bitmap.h>
#include <platform/gdi/objects/object.h>
#include <platform/gdi/objects/region.h>
#include <platform/gdi/raster/blit.h>
#include <platform/user/display/display.h>

#include "card_table.h"
#include "display_window.h"
#include "scene_objects.h"
#include "steps.h"

namespace demo {
namespace {

// A copy of a finished frame as a CBitmapEx, so that the library's BMP writer saves it.
class FrameImage final : public CBitmapEx {
public:
    bool Capture(CDC& frame, int width, int height) {
        const HBITMAP copy = ::CreateCompatibleBitmap(frame.m_hDC, width, height);
        if (copy == nullptr) return false;
        CDC dc;
        dc.CreateCompatibleDC(&frame);
        const HGDIOBJ previous = ::SelectObject(dc.m_hDC, copy);
        const BOOL copied = ::BitBlt(dc.m_hDC, 0, 0, width, height, frame.m_hDC, 0, 0, SRCCOPY);
        ::SelectObject(dc.m_hDC, previous);
        m_bitmap.Attach(copy);
        m_nWidth = width;
        m_nHeight = height;
        return copied != FALSE;
    }
};

// The frame being drawn: a bitmap in the screen's format selected into a memory context.
class Frame {
public:
    Frame() {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.m_hObject = ::CreateCompatibleBitmap(nullptr, kViewWidth, kViewHeight);
        m_previous = ::SelectObject(m_dc.m_hDC, m_bitmap.m_hObject);
        m_scratch.CreateCompatibleDC(nullptr);
    }
    ~Frame() { ::SelectObject(m_dc.m_hDC, m_previous); }
    bool Ok() const { return m_dc.m_hDC && m_bitmap.m_hObject && m_scratch.m_hDC; }
    CDC& Dc() { return m_dc; }
    // The memory context the sprites draw through, so that no draw makes its own.
    CDC& Scratch() { return m_scratch; }

private:
    CDC m_dc, m_scratch;
    CBitmap m_bitmap;
    HGDIOBJ m_previous = nullptr;
};

struct Seating {
    CPlayer players[kSeatCount + 1];
};

void SeatPlayers(Console& console, CardTable& table, Seating& seating) {
    const wchar_t* names[] = {L"东风", L"南风", L"西风", L"北风", L"新客"};
    for (int i = 0; i <= kSeatCount; ++i) {
        CPlayer& p = seating.players[i];
        p.m_dwData = 7000 + i;
        p.m_strText1 = names[i];
        p.m_nData1 = i;  // the face in the avatar strip
        p.m_byState = kPlayerStatePlaying;
    }
    table.Create(1, kSeatCount);
    table.SetPosition(kTableAt.x, kTableAt.y, 400, 250);
    for (int seat = 0; seat < kSeatCount; ++seat) {
        // The player at seat 2 takes the table's lock as they sit down.
        table.TakeSeat(seat, &seating.players[seat], seat == 2);
        console.Line(L"seat " + std::to_wstring(seat) + L": " +
                     std::wstring(seating.players[seat].m_strText1.GetString()));
    }
    console.Line("table " + std::to_string(table.GetId()) + ": " +
                 std::to_string(table.GetSeatCount()) + " seats, locked by seat " +
                 std::to_string(table.LockSeat()) + ", playing " +
                 (table.IsPlaying() ? "yes" : "no") + ", empty " +
                 (table.IsTableEmpty(nullptr) ? "yes" : "no"));
}

// Half-way the locking player leaves and a newcomer sits down in the free seat.
bool ChangeSeats(Console& console, CardTable& table, Seating& seating, TableView& view) {
    CPlayer* left = table.LeaveSeat(2);
    const bool unlocked = !table.IsLock() || table.LockSeat() != 2;
    const bool seated = table.TakeSeat(2, &seating.players[kSeatCount], 0);
    console.Line(L"seat 2: " + std::wstring(left ? left->m_strText1.GetString() : L"nobody") +
                 L" leaves (lock released: " + (unlocked ? L"yes" : L"no") + L"), " +
                 std::wstring(seating.players[kSeatCount].m_strText1.GetString()) + L" sits down");
    view.MarkSeatsChanged();
    return left == &seating.players[2] && unlocked && seated;
}

bool SaveImages(Console& console, Frame& frame, const std::string& folder) {
    const std::string bmp = folder + "/scene.bmp", png = folder + "/scene.png";
    FrameImage image;
    const bool bmpOk =
        image.Capture(frame.Dc(), kViewWidth, kViewHeight) && image.SaveBmp(FromUtf8(bmp).c_str());
    platform::display::Present();
    const bool pngOk = platform::display::SaveScreenPng(png);
    console.Line("last frame: " + bmp + (bmpOk ? "" : " (NOT written)"));
    console.Line("screen:     " + png + (pngOk ? "" : " (NOT written)"));
    return bmpOk && pngOk;
}

}  // namespace

bool RunSceneStep(DemoContext& context) {
    Console& console = context.console;
    console.Step("card table scene (CGTable, CPlayer, CGameScene, CBitmapEx)");
    std::string backend, error;
    if (!ChooseDisplay(context.options.display, backend, error)) {
        console.Line(error);
        return false;
    }
    console.Line("display: " + backend);
    platform::display::SetScreenSize(kViewWidth, kViewHeight);

    TableSprites sprites;
    const char* missing = nullptr;
    if (!sprites.Load(missing)) {
        console.Line(std::string("sprite bitmap ") + missing + " does not load");
        return false;
    }
    Frame frame;
    DisplayWindow window(kViewWidth, kViewHeight);
    if (!frame.Ok() || window.Handle() == nullptr) {
        console.Line("cannot make the frame or the window");
        return false;
    }

    CardTable table(sprites);
    Seating seating;
    SeatPlayers(console, table, seating);

    DealCounts counts;
    CGameScene scene;
    TableView view(sprites, table);
    Dealer dealer(sprites, scene, table, counts);
    scene.AddObject(&view);
    scene.AddObject(&dealer);
    for (int i = 0; i < 3; ++i) scene.AddObject(new SpinningChip(sprites, i * 80, 0));

    const int steps = context.options.steps;
    const bool real = DisplayIsReal();
    bool ok = true;
    long long repainted = 0;
    for (int step = 1; step <= steps; ++step) {
        if (step == steps / 2 + 1) ok = ChangeSeats(console, table, seating, view) && ok;
        // A chip now and then that circles for a while and ends, to be deleted by the scene.
        if (step % 50 == 0) scene.AddObject(new SpinningChip(sprites, step, 120));
        scene.OnUpdate(static_cast<UINT>(step));
        const CRect dirty = scene.GetInvalidateRect();
        if (!dirty.IsRectEmpty()) {
            ::IntersectClipRect(frame.Dc().m_hDC, dirty.left, dirty.top, dirty.right, dirty.bottom);
            scene.OnDraw(&frame.Dc(), &frame.Scratch());
            ::SelectClipRgn(frame.Dc().m_hDC, nullptr);
            window.CopyFrom(frame.Dc().m_hDC, dirty.left, dirty.top, dirty.Width(), dirty.Height());
            repainted += static_cast<long long>(dirty.Width()) * dirty.Height();
        }
        if (real) {
            platform::display::Present();
            platform::display::PumpDisplayEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));  // about 60 steps a second
        }
        console.Progress("game steps", step, steps);
    }
    int objects = 0;
    for (auto it = scene.GetEnumerator(); it != scene.GetEnumeratorEnd(); ++it) ++objects;
    console.Line(std::to_string(counts.dealt) + " cards dealt, " + std::to_string(counts.disposed) +
                 " ended and deleted by the scene, " + std::to_string(objects) +
                 " objects in the scene now");
    console.Line("repainted " + std::to_string(repainted / steps) +
                 " pixels a step on average (of " + std::to_string(kViewWidth * kViewHeight) + ")");
    ok = SaveImages(console, frame, context.workFolder) && ok;

    // The objects still listed: the scene deletes only those that end during an update, so
    // the dealer leaves first (it would deal again) and the rest end themselves.
    scene.RemoveObject(&dealer);
    for (auto it = scene.GetEnumerator(); it != scene.GetEnumeratorEnd(); ++it) {
        if (*it != &view && *it != &dealer) (*it)->SetAlive(false);
    }
    scene.OnUpdate(0);
    if (counts.dealt == 0) console.Line("no card was dealt");
    return ok && counts.dealt > 0;
}

}  // namespace demo
