#pragma once
// What this client knows of its table, fed from the server's messages as they come: the seats,
// as a CGTable of four CPlayer records, and the hand as this seat sees it (its own cards, the
// top card and the suit to follow, the turn, every seat's card count, the stock). It never
// sees the other hands; SeenHand rebuilds a position the rules can judge this seat's moves in.
//
// The players' records (CPlayer fields, for the window and the log):
//   m_strText1  the name           m_dwData  the peer id (the player's session id)
//   m_nData1    the match total    m_nData2  cards in hand    m_nData3  points of the last hand
//   m_byData1   the seat's flags (protocol kSeatTaken, kSeatReady, kSeatServerPlays)
//   m_byState   kPlayerStatePlaying while a hand is being played
// so that CGTable::IsPlaying answers whether a hand is in play.
//
// Ownership: the model owns the four records; the table (given, owned by the caller) holds
// pointers to those seated. Errors: messages that do not fit what the model knows (a move
// number out of order, a card this seat does not hold) are taken as the server says and
// counted in MoveGaps, since the server is the authority.
#include <array>
#include <optional>
#include <vector>

#include <corvaneui/table/CGTable.h>
#include <corvaneui/table/CPlayer.h>
#include <games/eights/protocol/messages.h>
#include <games/eights/rules/hand.h>

namespace eights::client {

// A table that only holds the seats; the window's table draws them too.
class SeatsTable : public CGTable {
public:
    void OnDraw(CDC*, CDC*) override {}
    void OnUpdate(UINT) override {}
};

// The hand as this seat sees it.
struct SeenCards {
    bool inPlay = false;
    int number = 0;  // the hand in the match, from 1
    int dealer = 0;
    int turn = -1;  // -1 once over
    Card top = kNoCard;
    Suit suit = kNoSuit;      // to follow
    Card drawn = kNoCard;     // drawn this turn and playable: the only card that may be played
    std::vector<Card> cards;  // this seat's, in the order dealt and drawn
    std::array<int, kSeats> counts{};
    int stock = 0;
    int lastMove = 0;  // the number of the last move seen
};

// What a message changed.
enum class Change { kNothing, kSeats, kUnseated, kDeal, kMove, kOver, kNotice, kRefusal, kTables };

class TableModel {
public:
    explicit TableModel(CGTable& table) : table_(table) {}
    TableModel(const TableModel&) = delete;
    TableModel& operator=(const TableModel&) = delete;

    Change Apply(const protocol::ServerMessage& message);
    // Forgets table and hand (the link to the server was lost).
    void Reset();

    bool Seated() const { return seat_ >= 0; }
    int MySeat() const { return seat_; }
    int TableId() const { return tableId_; }
    const CGTable& Table() const { return table_; }
    const CPlayer& Player(int seat) const { return players_.at(seat); }
    bool SeatTaken(int seat) const;
    const SeenCards& Cards() const { return seen_; }
    bool MyTurn() const { return Seated() && seen_.inPlay && seen_.turn == seat_; }

    const protocol::MoveReport& LastMove() const { return lastMove_; }
    const protocol::HandOver& LastOver() const { return lastOver_; }
    const protocol::SeatNotice& LastNotice() const { return lastNotice_; }
    const protocol::Refusal& LastRefusal() const { return lastRefusal_; }
    const protocol::TableList& LastTables() const { return lastTables_; }
    int MoveGaps() const { return moveGaps_; }

    // The hand as a position in which the rules judge this seat's moves exactly as the server
    // does: its own cards, the top card, the suit, a drawn card, every count and the stock as
    // seen, the cards it cannot see dealt to the others, the stock and the discard pile in
    // some order. Nothing when it is not this seat's turn or what was seen does not add up.
    std::optional<Hand> SeenHand() const;
    // The moves the rules allow this seat now (none when it is not its turn).
    std::vector<Move> LegalMoves() const;

private:
    void TakeState(const protocol::TableState& state);
    void TakeStart(const protocol::HandStart& start);
    void TakeMove(const protocol::MoveReport& move);
    void TakeOver(const protocol::HandOver& over);
    void MarkPlaying(bool playing);

    CGTable& table_;
    std::array<CPlayer, kSeats> players_;
    int seat_ = -1;
    int tableId_ = 0;
    SeenCards seen_;
    protocol::MoveReport lastMove_;
    protocol::HandOver lastOver_;
    protocol::SeatNotice lastNotice_;
    protocol::Refusal lastRefusal_;
    protocol::TableList lastTables_;
    int moveGaps_ = 0;
};

}  // namespace eights::client
