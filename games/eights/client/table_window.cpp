/*
 * Runs the player's window: it turns mouse, keys and buttons into session calls, and session
 * callbacks into scene, button and banner updates. Open has to succeed before Run, which pumps
 * messages until the session is done and returns its exit code. The timer message drives
 * everything else: it steps the session, the automatic player and the scene, then invalidates what
 * changed. News is queued and shown in modal boxes, during which ticks can still arrive, so
 * boxOpen_ guards the code that must not run then.
 */
#include "table_window.h"

#include <algorithm>

#include <cstring>

#include <corvaneui/controls/CBaseMsgDlg.h>
#include <games/eights/protocol/event_text.h>
#include <platform/afx/afx_dc_window.h>
#include <platform/base/utf8.h>
#include <platform/user/dialogs/dialog.h>
#include <platform/user/display/display.h>
#include <platform/user/resources/module.h>
#include <platform/user/windows/input.h>
#include <platform/user/windows/styles.h>
#include <platform/user/windows/ui_clock.h>

#include "run.h"

namespace eights::client {
namespace {

constexpr wchar_t kClassName[] = L"EightsTable";
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 16;
constexpr UINT kShowNewsMessage = WM_APP + 1;
// Button b has the id kFirstButtonId + b; the message map, the captions and the flags in
// UpdateButtons all rely on the order of layout::Button.
constexpr UINT kFirstButtonId = 101;
// At most about 20 pointer positions a second.
constexpr DWORD kPointerEveryMs = 50;
constexpr int kAnswerHeadlessMs = 3000;
// Keys that the platform's header does not name.
constexpr UINT kF1 = 0x70;

const wchar_t* const kButtonCaptions[layout::kButtons] = {L"Sit", L"Ready", L"Draw", L"Pass"};

// Meaningful only after ChooseDisplay has selected a backend.
bool Headless() {
    return std::strcmp(platform::display::CurrentBackend().Name(), "headless") == 0;
}

// Accepts a seat outside the table, such as a turn of -1, without asking the model for it.
std::wstring SeatName(const TableModel& model, int seat) {
    if (seat < 0 || seat >= kSeats) return L"nobody";
    if (seat == model.MySeat()) return L"you";
    return std::wstring(model.Player(seat).m_strText1.GetString());
}

}  // namespace

bool ChooseDisplay(const std::string& name, std::string* error) {
    if (platform::display::SelectBackend(name.c_str())) return true;
    *error = platform::display::BackendProblem();
    return false;
}

// [docs:message-map]
BEGIN_MESSAGE_MAP(TableWindow, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_CLOSE()
ON_MESSAGE(WM_KEYDOWN, OnKey)
ON_MESSAGE(kShowNewsMessage, OnShowNews)
ON_BN_CLICKED(kFirstButtonId + layout::kSit, OnSit)
ON_BN_CLICKED(kFirstButtonId + layout::kReady, OnReady)
ON_BN_CLICKED(kFirstButtonId + layout::kDraw, OnDrawCard)
ON_BN_CLICKED(kFirstButtonId + layout::kPass, OnPass)
END_MESSAGE_MAP()
// [docs-end:message-map]

TableWindow::TableWindow(const Options& options, const EventLog& log)
    : options_(options),
      log_(log),
      painter_{art_, font_},
      table_(painter_),
      session_(options_, table_, log, /*autoSit=*/false, this),
      scene_(painter_, table_) {}

// The idle hook captures this window, so it is removed before the members it reads are gone.
TableWindow::~TableWindow() {
    platform::SetModalIdleHook(nullptr);
    if (m_hWnd) DestroyWindow();
}

// Each step needs the ones before it: the display before any window, the art before the button
// faces, and the window, buttons and scene before the session starts calling back. On failure the
// reason is left in `error`.
bool TableWindow::Open(std::string* error) {
    if (!ChooseDisplay(options_.display, error)) return false;
    // Screenshots save the whole screen, so the in-memory one is made exactly as large as the
    // window.
    if (Headless()) platform::display::SetScreenSize(layout::kWidth, layout::kHeight);
    std::string missing;
    if (!art_.Load(&missing)) {
        *error = "the art " + missing + " is not in the program's resources";
        return false;
    }
    font_.CreateFont(14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Sans");
    scratch_.CreateCompatibleDC(nullptr);

    const HINSTANCE module = platform::ProgramModule();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
    // A popup has no caption or border, so client coordinates match the layout's rectangles one to
    // one.
    if (!CreateEx(0, kClassName, L"Eights", WS_POPUP | WS_VISIBLE, 0, 0, layout::kWidth,
                  layout::kHeight, nullptr, nullptr)) {
        *error = "the window cannot be made";
        return false;
    }
    // [docs:buttons]
    for (int b = 0; b < layout::kButtons; ++b) {
        CTxPicBotton& button = buttons_[b];
        // The style lacks WS_VISIBLE, so a button stays hidden until UpdateButtons shows it.
        button.Create(kButtonCaptions[b], BS_PUSHBUTTON, layout::ButtonRect(layout::Button(b)),
                      this, kFirstButtonId + b);
        button.LoadPicResStr(kButtonFaces);
        CClientDC dc(&button);
        const CSize caption =
            dc.GetTextExtent(kButtonCaptions[b], static_cast<int>(std::wcslen(kButtonCaptions[b])));
        // Centres the caption: on a face 80 wide, a caption of 30 starts at 25.
        button.SetTxtPos(CPoint((layout::kButtonWidth - caption.cx) / 2,
                                (layout::kButtonHeight - caption.cy) / 2));
    }
    // [docs-end:buttons]
    SetFocus();

    // A shorter thinking time is raised to 150 ms, so 20 becomes 150 and 400 stays 400.
    if (options_.autoplay) autoPlayer_.emplace(session_, scene_, std::max(options_.thinkMs, 150));
    // On the in-memory screen nobody can answer a box: answer it as a player would, once it
    // has been read.
    int answerMs = options_.answerBoxesMs;
    // A negative option means no automatic answer, unless nobody could answer at all; zero answers
    // at the first idle call.
    if (answerMs < 0 && !platform::ModalLoopsCanBeAnswered()) answerMs = kAnswerHeadlessMs;
    if (answerMs >= 0) {
        // Each box's time comes from the window, which sets it as the box opens.
        platform::SetModalIdleHook([this, answerMs](HWND) {
            if (platform::UiClockNow() - boxShownAt_ >= DWORD(answerMs)) {
                platform::display::InjectKey(VK_ESCAPE);
            } else {
                platform::display::IdleStep(kTickMs);
            }
        });
    }
    if (!session_.Start(error)) return false;
    // Set after Start so that the first tick does not count the time spent opening. OnTimer
    // subtracts it from GetMessageTime, so both must read the same clock.
    lastTick_ = static_cast<LONG>(platform::UiClockNow());
    SetTimer(kTickTimer, kTickMs);
    UpdateBanner();
    return true;
}

int TableWindow::Run() {
    MSG msg;
    while (!session_.Done()) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // PeekMessage hands WM_QUIT over like any other message, so it has to be turned into
            // the session's end here or the outer loop would go on.
            if (msg.message == WM_QUIT) session_.End(EndStatus::kClosed);
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // A message just dispatched may have ended the session, in which case there is no point in
        // idling for another 50 ms.
        if (!session_.Done()) platform::display::IdleStep(50);
    }
    // Paints the final state at once, so that the "end" picture does not show an older frame.
    if (m_hWnd) {
        UpdateWindow();
        if (Wants("end")) Screenshot("end");
    }
    return session_.ExitCode();
}

// --- The tick ---

// [docs:tick]
void TableWindow::OnTimer(UINT_PTR id) {
    if (id != kTickTimer) return;
    const LONG now = GetMessageTime();
    // Uses the measured time rather than kTickMs, because timer messages come late or are merged
    // when the thread is busy.
    const DWORD elapsed = static_cast<DWORD>(now - lastTick_);
    lastTick_ = now;
    if (StopAsked()) session_.End(EndStatus::kClosed);
    // The session goes first: what it receives may call OnTableChange and Sync the scene, and the
    // automatic player and the scene step below then work on the new state.
    session_.Step(elapsed);
    // Rests while a box is open, as a player facing the box would. It gets shown_ to know which
    // buttons are available.
    if (autoPlayer_ && !boxOpen_) autoPlayer_->Step(elapsed, shown_);
    scene_.Step(++frame_);
    CRect dirty = scene_.GetInvalidateRect();
    // FALSE skips erasing the background, which would flicker under the scene's own drawing.
    if (!dirty.IsRectEmpty()) InvalidateRect(&dirty, FALSE);
    // The picture waits until the cards have come to rest; UpdateWindow paints right away, so the
    // saved screen matches the scene.
    if (!pendingMoment_.empty() && scene_.Settled()) {
        UpdateWindow();
        Screenshot(pendingMoment_);
        pendingMoment_.clear();
    }
    // frame_ has already been raised in this tick: with a value of 10, pictures are taken at
    // frames 10, 20 and so on.
    if (options_.screenshotEvery > 0 && frame_ % options_.screenshotEvery == 0) {
        UpdateWindow();
        Screenshot("frame");
    }
}
// [docs-end:tick]

void TableWindow::OnPaint() {
    // Constructing CPaintDC validates the update region; without it WM_PAINT would keep coming
    // back.
    CPaintDC dc(this);
    scene_.OnDraw(&dc, &scratch_);
}

// --- What the session tells ---

void TableWindow::OnTableChange(Change change) {
    // The scene is brought up to date first, and the buttons and banner then read the same model.
    scene_.Sync(session_.Model(), change);
    UpdateButtons();
    UpdateBanner();
    const char* moment = change == Change::kDeal   ? "deal"
                         : change == Change::kMove ? "move"
                         : change == Change::kOver ? "over"
                                                   : nullptr;
    // A deal or a hand's end waiting for the cards to rest is not replaced by a later move.
    if (moment && Wants(moment) && (pendingMoment_.empty() || pendingMoment_ == "move"))
        pendingMoment_ = moment;
}

void TableWindow::OnNews(News news) {
    std::wstring text;
    switch (news) {
        case News::kLinkLost:
            scene_.Sync(session_.Model(), Change::kUnseated);  // what was on the table is gone
            UpdateButtons();
            UpdateBanner();
            text = L"The link to the server was lost. Reconnecting...";
            break;
        case News::kRejoined:
            // Good news goes to the banner only and needs no answer, so it returns before the
            // queue.
            scene_.SetNews(L"Back on the server.");
            return;
        case News::kServerFull:
            text = L"The server is full. Trying again...";
            break;
        case News::kElsewhere:
            text = L"You have logged in elsewhere. This game ends.";
            break;
        case News::kUnseated:
            text = L"The server gave your seat away after two silent turns. Sit to play again.";
            break;
    }
    news_.push_back(text);
    // Posted rather than shown here, so that the box's modal loop starts from the message loop and
    // not in the middle of the session's call.
    PostMessage(kShowNewsMessage);
}

LRESULT TableWindow::OnShowNews(WPARAM, LPARAM) {
    if (boxOpen_) return 0;  // the box that is open shows the rest when it closes
    // News can arrive while Ask is waiting, so the queue is read afresh each time round, and the
    // window is checked again in case it has gone meanwhile.
    while (!news_.empty() && m_hWnd) {
        const std::wstring text = news_.front();
        // Taken off before the box opens, since the queue may grow while it is up.
        news_.pop_front();
        Ask(text);
    }
    return 0;
}

void TableWindow::OnEmote(int seat, int emote) {
    const auto& names = protocol::kEmoteNames;
    // The number may come from another client, so one outside the table of names is shown as "?".
    const std::wstring what = emote >= 0 && emote < static_cast<int>(std::size(names))
                                  ? platform::FromUtf8(names[emote])
                                  : L"?";
    const TableModel& model = session_.Model();
    scene_.ShowEmote(layout::PlaceOf(seat, model.MySeat()), SeatName(model, seat) + L": " + what);
}

void TableWindow::OnPointer(int seat, int x, int y) {
    scene_.ShowPointer(seat, x, y);
}

// --- The player ---

void TableWindow::OnLButtonDown(UINT, CPoint point) {
    // While suits are offered they are tested before the cards. A click beside them falls through,
    // so the player can still pick another card.
    if (scene_.ChoosingSuit()) {
        for (Suit suit = 0; suit < kSuits; ++suit) {
            const RECT r = layout::SuitChoiceRect(suit);
            if (PtInRect(&r, point)) return NameSuit(suit);
        }
    }
    const int index =
        layout::OwnCardAt(point, static_cast<int>(session_.Model().Cards().cards.size()));
    if (index >= 0) return ClickCard(index);
    const RECT stock = layout::StockRect();
    // The stock acts as the Draw button and only while that button is shown, that is, when drawing
    // is legal and no move is outstanding.
    if (PtInRect(&stock, point) && shown_[layout::kDraw]) OnDrawCard();
}

void TableWindow::OnMouseMove(UINT, CPoint point) {
    const DWORD now = platform::UiClockNow();
    // Positions arriving within the 50 ms are dropped, not queued.
    if (now - lastPointerSent_ < kPointerEveryMs) return;
    lastPointerSent_ = now;
    session_.SendPointer(point.x, point.y);
}

// Works in two steps: the first click lifts a card, a second on the same card plays it. A wild
// card stays lifted and waits for NameSuit, which finds it again through Lifted.
void TableWindow::ClickCard(int index) {
    const TableModel& model = session_.Model();
    if (!model.MyTurn() || session_.MoveSent()) return;
    if (scene_.Lifted() != index) {
        // A suit choice belongs to the card lifted before; left open, it would apply to the new
        // one.
        scene_.ShowSuitChoice(false);
        scene_.Lift(index);
        return;
    }
    const Card card = model.Cards().cards[index];
    if (IsWild(card)) {
        scene_.ShowSuitChoice(true);
        scene_.SetNews(L"Name the suit to follow.");
        return;
    }
    if (!session_.Play(Move::Play(card))) scene_.SetNews(L"That card cannot be played now.");
}

void TableWindow::NameSuit(Suit suit) {
    const TableModel& model = session_.Model();
    const int index = scene_.Lifted();
    // Sync may have reset the lifted index since the suits were offered, so it is checked before
    // the hand is indexed.
    if (index < 0 || index >= static_cast<int>(model.Cards().cards.size())) return;
    scene_.ShowSuitChoice(false);
    session_.Play(Move::Play(model.Cards().cards[index], suit));
}

LRESULT TableWindow::OnKey(WPARAM key, LPARAM) {
    const TableModel& model = session_.Model();
    const int count = static_cast<int>(model.Cards().cards.size());
    if (scene_.ChoosingSuit()) {
        // The letters stand in suit order: H and 3 both name suit 2. Returning here keeps D and S
        // from also drawing a card or sitting down while suits are offered.
        const char* suits = "CDHS";
        for (Suit suit = 0; suit < kSuits; ++suit)
            if (key == static_cast<WPARAM>(suits[suit]) || key == WPARAM('1' + suit))
                return NameSuit(suit), 0;
    }
    switch (key) {
        case VK_LEFT:
        case VK_RIGHT: {
            // An empty hand must stop here, since count is the divisor below.
            if (!model.MyTurn() || count == 0) break;
            // With none lifted, Left starts past the end and Right before the beginning. For 5
            // cards, Left gives (5 + 4) % 5 = 4, the last, and Right gives (-1 + 1) % 5 = 0, the
            // first. From card 0, Left wraps round to 4.
            const int from = scene_.Lifted() < 0 ? (key == VK_LEFT ? count : -1) : scene_.Lifted();
            scene_.Lift((from + (key == VK_LEFT ? count - 1 : 1)) % count);
            break;
        }
        case VK_RETURN:
        case VK_SPACE:
            // Passing the index already lifted counts as the second click, so this plays the card
            // or offers the suits.
            if (scene_.Lifted() >= 0) ClickCard(scene_.Lifted());
            break;
        case 'D':
            OnDrawCard();
            break;
        case 'P':
            OnPass();
            break;
        case 'R':
            OnReady();
            break;
        case 'S':
            OnSit();
            break;
        case VK_ESCAPE:
            if (Ask(L"Leave the table and end the game?") == IDOK) session_.End(EndStatus::kClosed);
            break;
        default:
            // Function key codes are consecutive, so F1 is emote 0 and F2 is emote 1; keys past
            // the last name are ignored.
            if (key >= kF1 && key < kF1 + std::size(protocol::kEmoteNames)) {
                session_.SendEmote(static_cast<int>(key - kF1));
                OnEmote(model.MySeat(), static_cast<int>(key - kF1));
            }
            break;
    }
    return 0;
}

void TableWindow::OnSit() {
    session_.Sit();
    UpdateButtons();
    FocusBack();
}

void TableWindow::OnReady() {
    session_.Ready();
    UpdateButtons();
    FocusBack();
}

// Reached from the button, the D key and a click on the stock. The key is not checked against the
// legal moves here, so that is left to Play.
void TableWindow::OnDrawCard() {
    session_.Play(Move::Draw());
    FocusBack();
}

void TableWindow::OnPass() {
    session_.Play(Move::Pass());
    FocusBack();
}

void TableWindow::OnClose() {
    // The window is not destroyed here: Run notices that the session is done and can still paint
    // and save the last picture.
    session_.End(EndStatus::kClosed);
}

void TableWindow::FocusBack() {
    // A clicked button takes the focus; the keys are the table's.
    if (m_hWnd) SetFocus();
}

// --- What the window shows ---

void TableWindow::UpdateButtons() {
    const TableModel& model = session_.Model();
    // Draw and Pass follow the legal moves, and both disappear while a sent move is outstanding,
    // so it cannot be sent twice by button.
    const auto legal = model.LegalMoves();
    auto allows = [&legal](MoveKind kind) {
        return std::any_of(legal.begin(), legal.end(),
                           [kind](const Move& m) { return m.kind == kind; });
    };
    const bool wanted[layout::kButtons] = {
        session_.Connected() && !model.Seated() && !session_.InLobby(),
        session_.WantsReady(),
        allows(MoveKind::kDraw) && !session_.MoveSent(),
        allows(MoveKind::kPass) && !session_.MoveSent(),
    };
    for (int b = 0; b < layout::kButtons; ++b) {
        // Touches only buttons whose state changes. shown_ is also what the stock click and the
        // automatic player go by, so it must match what is on screen.
        if (wanted[b] == shown_[b]) continue;
        shown_[b] = wanted[b];
        buttons_[b].ShowWindow(wanted[b] ? SW_SHOW : SW_HIDE);
    }
}

// The tests run from the outermost state inwards, and each relies on those before it. The text
// replaces whatever SetNews showed last, such as a hint to name a suit.
void TableWindow::UpdateBanner() {
    const TableModel& model = session_.Model();
    const SeenCards& seen = model.Cards();
    std::wstring text;
    if (!session_.Connected()) {
        text = L"Connecting to the server...";
    } else if (!model.Seated()) {
        text = session_.InLobby() ? L"Looking for a seat..." : L"Press Sit to play.";
    } else if (seen.inPlay) {
        text = model.MyTurn() ? L"Your turn: click a card to lift it, again to play it."
                              : SeatName(model, seen.turn) + L" to play.";
    } else if (seen.number > 0) {
        const protocol::HandOver& over = model.LastOver();
        // A winner of kSeats or more means that nobody won. If this client's seat wins hand 3, the
        // text is "Hand 3 won by you."
        text = over.winner < kSeats ? L"Hand " + std::to_wstring(seen.number) + L" won by " +
                                          SeatName(model, over.winner) + L"."
                                    : L"Hand over.";
        if (over.matchOver) text += L" The match is over.";
        if (session_.WantsReady()) text += L" Ready for the next?";
    } else {
        text = session_.WantsReady() ? L"Press Ready when you are." : L"Waiting for players...";
    }
    scene_.SetNews(text);
}

// [docs:box]
int TableWindow::Ask(const std::wstring& text) {
    // Both fields are set before GameMsg, which returns only when the box is answered: the idle
    // hook measures from boxShownAt_, and boxOpen_ keeps a second news box from opening on top.
    boxOpen_ = true;
    boxShownAt_ = platform::UiClockNow();
    log_.Line("box", "text=" + EscapedText(text));
    const int answer = GameMsg(CString(text.c_str()), this);
    log_.Line("box-closed", "answer=" + std::to_string(answer));
    boxOpen_ = false;
    FocusBack();
    // A news message that came during the box was ignored by OnShowNews, so it is posted again for
    // whatever is still queued.
    if (!news_.empty()) PostMessage(kShowNewsMessage);
    return answer;
}
// [docs-end:box]

bool TableWindow::Wants(const std::string& moment) const {
    return std::find(options_.screenshotAt.begin(), options_.screenshotAt.end(), moment) !=
           options_.screenshotAt.end();
}

void TableWindow::Screenshot(const std::string& moment) {
    const std::string folder = options_.screenshotDir.empty() ? "." : options_.screenshotDir;
    // The running number keeps repeated moments apart and in order, for example
    // "./eights-3-move.png". It rises even when saving fails.
    const std::string file = folder + "/eights-" + std::to_string(++shots_) + "-" + moment + ".png";
    if (!platform::display::SaveScreenPng(file)) {
        log_.Line("screenshot-failed", "file=" + file);
        return;
    }
    const SeenCards& seen = session_.Model().Cards();
    // Logs the state that the picture should show, so that the two can be compared; "-" stands for
    // no lifted card.
    log_.Line("screenshot",
              "file=" + file + " moment=" + moment + " frame=" + std::to_string(frame_) + " hand=" +
                  std::to_string(seen.number) + " move=" + std::to_string(seen.lastMove) +
                  " top=" + CardName(seen.top) + " cards=" + CardList(seen.cards) +
                  " lifted=" + (scene_.Lifted() < 0 ? "-" : std::to_string(scene_.Lifted())) +
                  " seat=" + std::to_string(session_.Model().MySeat()));
}

}  // namespace eights::client
