#pragma once
// The game's window: the table scene drawn from the model, the picture buttons Sit, Ready,
// Draw and Pass, the mouse and the keys (options.cpp's help lists them), message boxes
// (GameMsg) for the server's news and for confirmations, screenshots, and --autoplay.
//
// It ticks from its own window timer (WM_TIMER every 16 ms, the elapsed time from the
// messages' times), which every modal loop dispatches too: a message box left open stops
// neither the link, nor the peers, nor the animation. Message boxes are shown from a posted
// message, never from inside a tick, one at a time.
#include <array>
#include <deque>
#include <optional>
#include <string>

#include <corvaneui/controls/CTxPicBotton.h>
#include <platform/afx/afx_wnd.h>

#include "auto_player.h"
#include "event_log.h"
#include "session.h"
#include "table_layout.h"
#include "table_scene.h"

namespace eights::client {

class TableWindow final : public CWnd, private SessionObserver {
public:
    TableWindow(const Options& options, const EventLog& log);
    ~TableWindow() override;

    // Loads the art, opens the window and its buttons, starts the session. False with `error`.
    bool Open(std::string* error);
    // Runs until the session is done (or the window is closed); the program's exit status.
    int Run();
    // The ticks so far, each a frame: the scene's step and the repaint of what it changed.
    UINT Frames() const { return frame_; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnClose();
    LRESULT OnKey(WPARAM key, LPARAM);
    LRESULT OnShowNews(WPARAM, LPARAM);
    void OnSit();
    void OnReady();
    void OnDrawCard();
    void OnPass();
    DECLARE_MESSAGE_MAP()

private:
    void OnTableChange(Change change) override;
    void OnNews(News news) override;
    void OnEmote(int seat, int emote) override;
    void OnPointer(int seat, int x, int y) override;

    void ClickCard(int index);
    void NameSuit(Suit suit);
    void UpdateButtons();
    void UpdateBanner();
    // Shows `text` in a GameMsg; IDOK, IDCANCEL or -1.
    int Ask(const std::wstring& text);
    void Screenshot(const std::string& moment);
    bool Wants(const std::string& moment) const;
    void FocusBack();

    Options options_;
    const EventLog& log_;
    Art art_;
    CFont font_;
    Painter painter_;
    DrawnTable table_;
    Session session_;
    TableScene scene_;
    std::array<CTxPicBotton, layout::kButtons> buttons_;
    bool shown_[layout::kButtons] = {};
    CDC scratch_;
    std::optional<AutoPlayer> autoPlayer_;

    LONG lastTick_ = 0;
    UINT frame_ = 0;
    DWORD lastPointerSent_ = 0;
    std::deque<std::wstring> news_;
    bool boxOpen_ = false;
    DWORD boxShownAt_ = 0;       // UI clock time the open box was shown
    std::string pendingMoment_;  // a screenshot for once the cards are at rest
    int shots_ = 0;
};

// Chooses the display for `name` (auto: the one CORVANE_DISPLAY names, else SDL on a desktop,
// else the in-memory screen). False with `error` when the one asked for cannot start.
bool ChooseDisplay(const std::string& name, std::string* error);

}  // namespace eights::client
