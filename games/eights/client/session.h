#pragma once
// One client's whole game against the table server, without any drawing: it connects, greets,
// finds a table and a free seat and sits, keeps the table model as the server's messages
// come, sends the player's moves, opens peer sessions with the table mates, writes an event
// line for everything that happens (event_log.h), and ends when the matches or hands asked
// for are played. When the link is lost (the server went away or restarted) it says so, tries
// again with a back-off (backoff.h) and sits again; it gives up after Options::giveUpMs
// without a connection or a seat.
//
// Who chooses the moves is not its business: a bot (bot_player.h) or the window's player calls
// Ready, Play and Sit when the model says it may. Everything runs in Step, on the caller's
// thread, with the milliseconds since the previous call.
#include <cstdint>
#include <string>

#include "backoff.h"
#include "event_log.h"
#include "game_link.h"
#include "options.h"
#include "table_model.h"
#include "table_peers.h"

namespace eights::client {

// What a player is told of, beside the table's changes.
enum class News {
    kLinkLost,    // the link to the server closed; trying again
    kRejoined,    // greeted again after a loss
    kServerFull,  // the server refused this client (full, or another version); trying again
    kElsewhere,   // this login was taken over elsewhere: the client ends
    kUnseated,    // the server gave the seat away (two turns timed out in a row)
};

enum class EndStatus { kRunning, kFinished, kGaveUp, kElsewhere, kClosed };

class SessionObserver {
public:
    virtual ~SessionObserver() = default;
    virtual void OnTableChange(Change) {}
    virtual void OnNews(News) {}
    virtual void OnEmote(int /*seat*/, int /*emote*/) {}
    virtual void OnPointer(int /*seat*/, int /*x*/, int /*y*/) {}
};

class Session final : private LinkListener, private PeerListener {
public:
    // `table` is the CGTable the model fills (the window's draws itself); `observer` may be
    // null. `autoSit`: sit again by itself when the server gives the seat away (a bot does; a
    // window waits for its player's Sit).
    Session(const Options& options, CGTable& table, const EventLog& log, bool autoSit,
            SessionObserver* observer = nullptr);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Writes the start line and connects. False when no server is named (the error says why).
    bool Start(std::string* error);
    void Step(DWORD elapsed);

    // What a player does. Each answers whether it was sent; a move the rules do not allow this
    // seat now, and anything while the link is down, is not.
    bool Sit();
    bool Ready();
    bool Play(const Move& move);
    void SendEmote(int emote);
    void SendPointer(int x, int y);
    // Leaves the table and ends the session with `why` (its player closed the window...).
    void End(EndStatus why);

    const TableModel& Model() const { return model_; }
    // Seated between hands, and this seat is not yet ready.
    bool WantsReady() const;
    // A move has gone for this turn and its report has not come back.
    bool MoveSent() const { return moveSentAt_ == model_.Cards().lastMove && model_.MyTurn(); }
    bool Connected() const { return link_.HasSession(); }
    bool InLobby() const { return wantSeat_; }
    EndStatus Status() const { return status_; }
    // True once the session has ended and its last messages had time to leave.
    bool Done() const { return status_ != EndStatus::kRunning && lingerMs_ <= 0; }
    int ExitCode() const;
    int HandsPlayed() const { return hands_; }
    DWORD Clock() const { return clock_; }

private:
    void OnLinkStatus(int code, const std::wstring& text) override;
    void OnLinkSession(std::uint32_t sessionId) override;
    void OnLinkRefused() override;
    void OnLinkLost() override;
    void OnLinkElsewhere() override;
    void OnLinkMessage(const protocol::ServerMessage& message) override;
    void OnPeerOpen(int seat, std::uint32_t peerId) override;
    void OnPeerClose(int seat, std::uint32_t peerId, bool heard) override;
    void OnPeerHeard(int seat, std::uint32_t peerId, bool relayed) override;
    void OnPeerEmote(int seat, int emote) override;
    void OnPeerPointer(int seat, int x, int y) override;

    void Connect();
    void RetryLater();
    void EnterLobby();
    void ChooseTable();
    void SitAt(int table, int seat);
    void TakeRefusal(const protocol::Refusal& refusal);
    void TakeSeats();
    void TakeOver();
    void LogChange(Change change);
    void Notify(News news);

    Options options_;  // its own copy: Start fills in the server from the INI file
    const EventLog& log_;
    const bool autoSit_;
    SessionObserver* observer_;
    std::wstring name_;
    TableModel model_;
    GameLink link_;
    TablePeers peers_;
    Backoff backoff_;  // seeded by the process and the name: no two clients wait alike

    DWORD clock_ = 0;
    EndStatus status_ = EndStatus::kRunning;
    int lingerMs_ = 0;
    bool everGreeted_ = false;
    bool linkDown_ = true;
    DWORD retryAt_ = 0;  // 0: no retry due
    DWORD stuckSince_ = 0;

    bool wantSeat_ = false;  // in the lobby: listing tables and sitting
    DWORD listAt_ = 0;       // 0: no list due
    int sitTable_ = 0, sitSeat_ = -1;
    bool sitting_ = false;  // a sit is on its way

    int moveSentAt_ = -1;  // the move number after which this seat's move went
    bool readySent_ = false;
    int hands_ = 0, matches_ = 0;
};

}  // namespace eights::client
