#pragma once
// One table of the lobby: four numbered seats, the match played at it, and the hand in play.
// It is the authority over the game: it deals, keeps the turn, checks every move against the
// rules (games/eights/rules), tells every seat of each move, and ends each hand with a result.
//
// The written rule for absent players:
// - A player who leaves during a hand (its message, or its connection closing) is replaced by
//   the server's bot (eights::ChooseMove) for the rest of the hand; the seat is freed when the
//   hand ends. Every seat is told: seat notices "left" and "played by the server", then "freed".
//   When every seat is played by the server, the hand is abandoned at once.
// - Between hands, a player who leaves frees the seat at once.
// - A player silent past the turn time-out: the bot makes the turn for it (seat notice "timed
//   out", moves marked as made on a time-out); after two time-outs in a row its player counts
//   as gone, as above, and is no longer seated.
//
// Every message it sends goes through the GameHost to the seats' clients; every change is an
// event line (docs/eights-protocol.md lists them).
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <games/eights/protocol/messages.h>
#include <games/eights/rules/hand.h>
#include <games/eights/rules/scoring.h>
#include <tools/refserver/game.h>

namespace eights::server {

using refserver::ClientNumber;
using refserver::GameHost;
using refserver::TimePoint;

struct TableRules {
    MatchRules match;
    std::chrono::milliseconds turnTimeout{20000};  // 0: players are never timed out
};

// What the lobby counts over all tables, for the "stats" line.
struct Counters {
    std::uint64_t hands = 0;        // hands dealt
    std::uint64_t handsOver = 0;    // hands that ended
    std::uint64_t moves = 0;        // moves made, by players and by the server
    std::uint64_t serverMoves = 0;  // of them, made by the server's bot
    std::uint64_t timeouts = 0;     // turns that timed out
    std::uint64_t refusals = 0;     // client messages refused
};

// The seed of the random source of a table's deals: its hand number `dealt` (counted from 0 at
// the table, across matches) is Hand::Deal(dealer, DealRandom(DealSeed(seed, table, dealt))),
// so that a test can deal what the server dealt.
std::uint64_t DealSeed(std::uint64_t seed, std::uint16_t table, std::uint64_t dealt);

// Why a player leaves its seat.
enum class Departure { kLeft, kDisconnected, kTimedOut };

class Table {
public:
    // `seed` makes the table's deals: the same seed deals the same hands in the same order.
    Table(std::uint16_t id, TableRules rules, std::uint64_t seed, GameHost& host,
          Counters& counters);

    std::uint16_t Id() const { return id_; }
    bool Playing() const { return hand_.has_value(); }
    int SeatsTaken() const;
    // The seat that `client` sits at, if any.
    std::optional<int> SeatOf(ClientNumber client) const;
    protocol::TableSummary Summary() const;
    // The "tables" command's line about it.
    std::string Describe() const;

    // What a seated client asks. Each answers the reason when it refuses, having changed
    // nothing, and nothing when it did what was asked; `seat` is the client's own.
    std::optional<protocol::Reason> Sit(int seat, ClientNumber client, const std::wstring& name,
                                        std::uint32_t peerId);
    std::optional<protocol::Reason> Ready(int seat);
    std::optional<protocol::Reason> MakeMove(int seat, const Move& move);
    // The player of `seat` goes; a player who left by its own message is sent a table state
    // without a seat.
    void Leave(int seat, Departure why);
    // Sends the seat's emote to the other seats' players, as a seat emote.
    void HandOnEmote(int seat, std::uint8_t emote);
    // The seat's player has a new session (a second hello): the others learn its peer id.
    void ChangePeer(int seat, std::uint32_t peerId);

    // The deadline of the player on turn; TimePoint::max() when nobody is waited for.
    TimePoint NextTimer() const { return deadline_; }
    // Moves for the player on turn once its deadline has passed.
    void OnTimer(TimePoint now);

private:
    struct Seat {
        bool taken = false;
        ClientNumber client = 0;  // 0: no client (free, or played by the server)
        std::wstring name;
        std::uint32_t peerId = 0;
        bool ready = false;
        bool serverPlays = false;  // its player is gone: the bot plays it until the hand ends
        int timeouts = 0;          // time-outs in a row
    };

    void StartHand();
    void Apply(int seat, const Move& move, protocol::MoveBy by);
    void PlayServerSeats();  // the bot's moves while the turn is a server-played seat's
    void FinishHand();
    void GiveSeatToServer(int seat, Departure why);
    void RestartTurnClock();

    protocol::TableState StateFor(int seat) const;
    void SendTo(int seat, const protocol::ServerMessage& message);
    void Broadcast(const protocol::ServerMessage& message);
    void BroadcastState();
    void Event(const std::string& what, const std::string& fields);  // "what table=N fields"

    std::uint16_t id_;
    TableRules rules_;
    std::uint64_t seed_;
    GameHost& host_;
    Counters& counters_;
    std::array<Seat, kSeats> seats_;
    Match match_;
    std::optional<Hand> hand_;
    int handNumber_ = 0;       // in the match
    std::uint64_t dealt_ = 0;  // hands dealt at this table, for the next deal's random source
    int nextDealer_ = 0;
    TimePoint deadline_ = TimePoint::max();
};

}  // namespace eights::server
