// A lobby of three card tables: a table class of the game's own derived from CGTable (it draws
// itself, and each step passes the turn), the players' CPlayer records, seats taken with the
// mouse and the keyboard, a private table's lock, and a game started at one table. On a desktop
// the player clicks seats and uses the arrow keys, Enter, Escape and Space until closing the
// window; with CORVANE_DISPLAY=headless the program plays a short round itself, checks each
// outcome and saves the screen as tables.png.
#include <chrono>
#include <cstdio>
#include <vector>

#include <corvaneui/table/CGTable.h>
#include <corvaneui/table/CPlayer.h>
#include <platform/afx/afx_dc_window.h>
#include <platform/gdi/objects/brush.h>
#include <platform/gdi/text/text.h>
#include <platform/user/display/display.h>
#include <platform/user/resources/module.h>
#include <platform/user/windows/input.h>
#include <platform/user/windows/message_queue.h>
#include <platform/user/windows/timer.h>
#include <platform/user/windows/window.h>

namespace {

constexpr int kTableWidth = 200, kTableHeight = 150, kSeats = 4, kTables = 3;
constexpr int kWidth = 10 + kTables * (kTableWidth + 10), kHeight = kTableHeight + 20;
constexpr UINT_PTR kStepTimer = 1;
constexpr UINT kStepMs = 100;

// [docs:players]
// What this game keeps in a player's record. Of its fields the library reads only m_byState
// (kPlayerStatePlaying, 2, makes a table playing) and, in Copy, m_nData6; the others are the
// game's to give a meaning, and it gives them these:
constexpr BYTE kInLobby = 0, kSeated = 1;  // m_byState besides kPlayerStatePlaying

CPlayer MakePlayer(DWORD userId, const wchar_t* name, int chips) {
    CPlayer player;
    player.m_dwData = userId;  // the user's id at the game server
    player.m_strText1 = name;  // the nickname shown at the seat
    player.m_nData6 = chips;   // the chips the player owns
    player.m_byState = kInLobby;
    return player;
}
// [docs-end:players]

// [docs:table-class]
// CGTable is abstract: a game's table class gives meaning to its two pure virtual operations,
// OnDraw (how the table looks) and OnUpdate (one step of the game at it). Seats, the lock and
// the table's place on screen are the base's.
class CardTable : public CGTable {
public:
    // Where seat `seat` is drawn and clicked: above, right of, below and left of the felt.
    CRect SeatRect(UINT seat) const {
        const CRect table = GetBounds();
        const CPoint centre = table.CenterPoint();
        const CPoint at[kSeats] = {{centre.x, table.top + 14},
                                   {table.right - 34, centre.y},
                                   {centre.x, table.bottom - 14},
                                   {table.left + 34, centre.y}};
        return CRect(at[seat].x - 30, at[seat].y - 11, at[seat].x + 30, at[seat].y + 11);
    }
    // The seat at a point of the table, or -1.
    int SeatAt(CPoint point) const {
        for (UINT seat = 0; seat < GetSeatCount(); ++seat) {
            if (SeatRect(seat).PtInRect(point)) return static_cast<int>(seat);
        }
        return -1;
    }
    UINT Turn() const { return m_turn; }

    // The felt (brighter while playing), each seat with its player's nickname, the lock's mark.
    void OnDraw(CDC* pDC, CDC*) override {
        const CRect table = GetBounds();
        pDC->FillSolidRect(&table, IsPlaying() ? RGB(20, 120, 60) : RGB(30, 90, 55));
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(RGB(255, 255, 255));
        for (UINT seat = 0; seat < GetSeatCount(); ++seat) {
            CRect place = SeatRect(seat);
            const CPlayer* player = GetPlayer(static_cast<BYTE>(seat));
            const bool turn = IsPlaying() && seat == m_turn;
            pDC->FillSolidRect(&place, turn ? RGB(200, 150, 30) : RGB(60, 50, 40));
            pDC->DrawText(player ? player->m_strText1 : CString(L"空位"), &place,
                          DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        if (IsLock())
            pDC->FillSolidRect(table.right - 14, table.top + 4, 10, 10, RGB(230, 190, 40));
    }
    // nParam: the game's step number. A step passes the turn to the next seated player.
    void OnUpdate(UINT) override {
        if (!IsPlaying()) return;
        for (UINT next = 1; next <= GetSeatCount(); ++next) {
            const UINT seat = (m_turn + next) % GetSeatCount();
            if (GetPlayer(static_cast<BYTE>(seat)) != nullptr) {
                m_turn = seat;
                return;
            }
        }
    }

private:
    UINT m_turn = 0;
};
// [docs-end:table-class]

// The lobby: the tables, the players' records (the tables point at them, the lobby owns them)
// and where the local player sits.
struct Lobby {
    CardTable tables[kTables];
    std::vector<CPlayer> others;
    CPlayer me = MakePlayer(1001, L"我", 500);
    int selected = 0;  // the table the arrow keys chose
    int myTable = -1;  // where the local player sits, or -1
    UINT mySeat = 0;
    UINT steps = 0;  // the game's steps so far
    HWND window = nullptr;

    void Repaint(int table) const {
        const CRect bounds = tables[table].GetBounds();
        InvalidateRect(window, &bounds, FALSE);
    }
};
Lobby* gLobby = nullptr;

// [docs:sit]
// The local player asks for a seat. TakeSeat seats a player on a free seat; the rules of the
// game are the game's: a locked (private) table and a table that is playing take nobody.
bool SitDown(Lobby& lobby, int table, UINT seat) {
    CardTable& at = lobby.tables[table];
    if (lobby.myTable >= 0 || at.IsLock() || at.IsPlaying()) return false;
    if (!at.TakeSeat(seat, &lobby.me, FALSE)) return false;  // taken, or outside the table
    lobby.me.m_byState = kSeated;
    lobby.myTable = table;
    lobby.mySeat = seat;
    lobby.Repaint(table);
    return true;
}

void StandUp(Lobby& lobby) {
    if (lobby.myTable < 0) return;
    // LeaveSeat hands back the player who sat there; leaving the lock's seat releases the lock.
    CPlayer* left = lobby.tables[lobby.myTable].LeaveSeat(lobby.mySeat);
    if (left != nullptr) left->m_byState = kInLobby;
    lobby.Repaint(lobby.myTable);
    lobby.myTable = -1;
}
// [docs-end:sit]

// [docs:start]
// Starts the game at the local player's table, which needs another player there: IsTableEmpty
// with the local player's record is TRUE while nobody else sits. Copy of a record from itself
// keeps every field and restarts the game's count: m_nBaseValue becomes the chips owned
// (m_nData6) and m_nDelta, the chips won or lost in this game, 0. A record that comes anew
// from the server is taken over the same way, with seated.Copy(fromServer).
bool StartGame(Lobby& lobby) {
    if (lobby.myTable < 0) return false;
    CardTable& table = lobby.tables[lobby.myTable];
    if (table.IsTableEmpty(&lobby.me)) return false;
    for (UINT seat = 0; seat < table.GetSeatCount(); ++seat) {
        if (CPlayer* player = table.GetPlayer(static_cast<BYTE>(seat))) {
            player->Copy(*player);
            player->m_byState = kPlayerStatePlaying;  // the table is playing from now on
        }
    }
    lobby.Repaint(lobby.myTable);
    return true;
}
// [docs-end:start]

// [docs:mouse]
// A click picks a seat: the table under the point (IsHit), then the seat in it.
void OnClick(Lobby& lobby, POINT point) {
    for (int t = 0; t < kTables; ++t) {
        const int seat = lobby.tables[t].IsHit(&point) ? lobby.tables[t].SeatAt(point) : -1;
        if (seat >= 0) SitDown(lobby, t, static_cast<UINT>(seat));
    }
}
// [docs-end:mouse]

// [docs:keys]
// The keyboard does the same: WM_KEYDOWN's wParam is the key's code, VK_* from
// <platform/user/windows/input.h>.
void OnKey(Lobby& lobby, WPARAM key) {
    switch (key) {
        case VK_LEFT:  // choose the table to the left or to the right
        case VK_RIGHT:
            lobby.Repaint(lobby.selected);
            lobby.selected = (lobby.selected + (key == VK_LEFT ? kTables - 1 : 1)) % kTables;
            lobby.Repaint(lobby.selected);
            break;
        case VK_RETURN:  // sit at its first free seat
            for (UINT seat = 0; seat < kSeats; ++seat) {
                if (lobby.tables[lobby.selected].GetPlayer(static_cast<BYTE>(seat)) == nullptr) {
                    SitDown(lobby, lobby.selected, seat);
                    break;
                }
            }
            break;
        case VK_ESCAPE:
            StandUp(lobby);
            break;
        case VK_SPACE:
            StartGame(lobby);
            break;
    }
}
// [docs-end:keys]

// [docs:paint]
// The repaint draws only the tables that lie in the area to repaint (IsVisible).
void Paint(Lobby& lobby, CPaintDC& dc) {
    for (int t = 0; t < kTables; ++t) {
        CardTable& table = lobby.tables[t];
        if (!table.IsVisible(&dc.m_ps.rcPaint)) continue;
        table.OnDraw(&dc, nullptr);
        const CRect bounds = table.GetBounds();
        if (t == lobby.selected)  // the table the keys chose: a bar along its foot
            dc.FillSolidRect(bounds.left, bounds.bottom - 3, bounds.Width(), 3, RGB(230, 190, 40));
    }
}
// [docs-end:paint]

LRESULT LobbyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Lobby& lobby = *gLobby;
    switch (message) {
        case WM_LBUTTONDOWN:  // the point in client coordinates
            OnClick(lobby, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_KEYDOWN:
            OnKey(lobby, wParam);
            return 0;
        case WM_PAINT: {
            CPaintDC dc(CWnd::FromHandle(hwnd));
            Paint(lobby, dc);
            return 0;
        }
        case WM_TIMER:  // one step of every table
            ++lobby.steps;
            for (int t = 0; t < kTables; ++t) {
                lobby.tables[t].OnUpdate(lobby.steps);
                if (lobby.tables[t].IsPlaying()) lobby.Repaint(t);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Dispatches messages (and presents the screen) for `ms` milliseconds; false when the window
// was closed.
bool RunMessages(unsigned ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return false;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return true;
        platform::display::IdleStep(static_cast<DWORD>(left.count()));
    }
}

// The player of a headless run; answers whether every outcome was the expected one.
bool PlayHeadless(Lobby& lobby) {
    using namespace platform::display;
    bool right = true;
    auto expect = [&right](bool outcome, const char* what) {
        if (!outcome) std::printf("not so: %s\n", what);
        right = right && outcome;
    };
    auto click = [](CPoint point) {
        InjectMouseDown(point.x, point.y);
        InjectMouseUp(point.x, point.y);
        RunMessages(30);
    };
    auto key = [](UINT virtualKey) {
        InjectKey(virtualKey);
        RunMessages(30);
    };
    click(lobby.tables[0].SeatRect(1).CenterPoint());  // the free seat right of table 0's felt
    expect(lobby.tables[0].GetPlayer(1) == &lobby.me, "a click on a free seat seats the player");
    click(lobby.tables[1].SeatRect(1).CenterPoint());
    expect(lobby.tables[1].GetPlayer(1) == nullptr, "a seated player takes no second seat");
    key(VK_ESCAPE);
    expect(lobby.tables[0].GetPlayer(1) == nullptr && lobby.myTable == -1, "Escape stands up");
    key(VK_LEFT);  // from table 0 to table 2, the private one
    key(VK_RETURN);
    expect(lobby.myTable == -1, "a locked table takes nobody");
    key(VK_LEFT);
    key(VK_RETURN);  // table 1, its first free seat
    expect(lobby.myTable == 1 && lobby.tables[1].GetPlayer(0) == &lobby.me,
           "Enter sits at table 1");
    key(VK_SPACE);
    expect(lobby.tables[1].IsPlaying(), "Space starts the game");
    expect(lobby.me.m_nBaseValue == 500 && lobby.me.m_nDelta == 0 &&
               lobby.others[2].m_nBaseValue == 1200,
           "the game starts from the chips owned");
    const UINT firstTurn = lobby.tables[1].Turn();
    for (int i = 0; i < 20 && lobby.tables[1].Turn() == firstTurn; ++i) RunMessages(kStepMs);
    expect(lobby.tables[1].Turn() != firstTurn, "the steps pass the turn");
    return right;
}

}  // namespace

int main() {
    Lobby lobby;
    gLobby = &lobby;
    // [docs:lobby]
    // Three tables of four seats side by side; some players already sit. Table 2 is private:
    // its owner took the lock with the seat.
    lobby.others = {MakePlayer(2001, L"阿明", 300), MakePlayer(2002, L"小红", 800),
                    MakePlayer(2003, L"老王", 1200), MakePlayer(2004, L"Ada", 640)};
    for (int t = 0; t < kTables; ++t) {
        lobby.tables[t].Create(static_cast<UINT>(t + 1), kSeats);  // table ids count from 1 here
        lobby.tables[t].SetPosition(10 + t * (kTableWidth + 10), 10, kTableWidth, kTableHeight);
    }
    lobby.tables[0].TakeSeat(0, &lobby.others[0], FALSE);
    lobby.tables[0].TakeSeat(2, &lobby.others[1], FALSE);
    lobby.tables[1].TakeSeat(3, &lobby.others[2], FALSE);
    // With bLock the table is locked by that seat even when the seat turns out to be taken: a
    // game checks the seat first (GetPlayer) when that matters.
    lobby.tables[2].TakeSeat(0, &lobby.others[3], TRUE);
    // [docs-end:lobby]

    const HINSTANCE module = platform::ProgramModule();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = LobbyWindowProc;
    windowClass.hInstance = module;
    windowClass.hbrBackground = CreateSolidBrush(RGB(40, 30, 25));
    windowClass.lpszClassName = L"Lobby";
    RegisterClassExW(&windowClass);
    lobby.window = CreateWindowExW(0, L"Lobby", L"Lobby", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                   kHeight, nullptr, nullptr, module, nullptr);
    if (lobby.window == nullptr) return 1;
    SetFocus(lobby.window);  // the keys go to the focus window
    SetTimer(lobby.window, kStepTimer, kStepMs, nullptr);

    bool right = true;
    if (platform::display::CurrentBackend().HasOwnInput()) {
        while (RunMessages(1000)) {
        }
    } else {
        RunMessages(50);
        right = PlayHeadless(lobby);
        platform::display::SaveScreenPng("tables.png");
        DestroyWindow(lobby.window);
    }
    // The players outlive the tables' pointers to them: the tables never delete players.
    for (CardTable& table : lobby.tables) table.Destroy();
    std::printf("lobby %s\n", right ? "played as expected" : "NOT as expected");
    return right ? 0 : 1;
}
