/*
 * Folds the server's messages into one picture of the table and the current hand, then derives
 * this seat's legal moves from it. Apply picks the handler by message type and reports what
 * changed. TakeState settles which seat is ours, and TakeMove relies on that to know its own
 * cards; TakeStart begins a fresh hand that moves then update until TakeOver closes it. The table
 * holds pointers into players_, so those records are changed in place. SeenHand fills in the
 * hidden cards for the rules to judge by.
 */
#include "table_model.h"

#include <algorithm>

namespace eights::client {

using namespace protocol;

Change TableModel::Apply(const ServerMessage& message) {
    if (const auto* state = std::get_if<TableState>(&message)) {
        // Taken before TakeState overwrites seat_, since only the comparison tells a lost seat
        // from an ordinary change of seats.
        const bool wasSeated = Seated();
        TakeState(*state);
        return wasSeated && !Seated() ? Change::kUnseated : Change::kSeats;
    }
    if (const auto* start = std::get_if<HandStart>(&message)) {
        TakeStart(*start);
        return Change::kDeal;
    }
    if (const auto* move = std::get_if<MoveReport>(&message)) {
        TakeMove(*move);
        return Change::kMove;
    }
    if (const auto* over = std::get_if<HandOver>(&message)) {
        TakeOver(*over);
        return Change::kOver;
    }
    if (const auto* notice = std::get_if<SeatNotice>(&message)) {
        lastNotice_ = *notice;
        return Change::kNotice;
    }
    if (const auto* refusal = std::get_if<Refusal>(&message)) {
        lastRefusal_ = *refusal;
        return Change::kRefusal;
    }
    if (const auto* list = std::get_if<TableList>(&message)) {
        lastTables_ = *list;
        return Change::kTables;
    }
    return Change::kNothing;
}

void TableModel::Reset() {
    // The seats are emptied before the records are blanked, so the table lets go of its pointers
    // first. The move gap count and the last messages survive a reset.
    for (int seat = 0; seat < kSeats; ++seat) table_.LeaveSeat(seat);
    table_.Destroy();
    players_ = {};
    seat_ = -1;
    tableId_ = 0;
    seen_ = {};
}

bool TableModel::SeatTaken(int seat) const {
    return (players_.at(seat).m_byData1 & kSeatTaken) != 0;
}

// [docs:seats]
void TableModel::TakeState(const TableState& state) {
    // Another table, or one not yet created, starts from nothing. A further state for the same
    // table keeps the hand in progress.
    if (state.table != tableId_ || table_.GetSeatCount() != kSeats) {
        Reset();
        tableId_ = state.table;
        table_.Create(state.table, kSeats);
    }
    seat_ = state.yourSeat == kNoSeat ? -1 : state.yourSeat;
    for (int seat = 0; seat < kSeats; ++seat) {
        const SeatState& s = state.seats[seat];
        CPlayer& player = players_[seat];
        if (!(s.flags & kSeatTaken)) {
            table_.LeaveSeat(seat);
            player = CPlayer{};
            continue;
        }
        // A player already seated is not entered again; the table sees the new values through the
        // pointer it has. Cards in hand and last points are not set here and stand as they were.
        if (table_.GetPlayer(static_cast<BYTE>(seat)) == nullptr)
            table_.TakeSeat(seat, &player, FALSE);
        player.m_strText1 = s.name.c_str();
        player.m_dwData = s.peerId;
        player.m_nData1 = s.total;
        player.m_byData1 = s.flags;
        player.m_byState = seen_.inPlay ? kPlayerStatePlaying : 0;
    }
    // Without a seat there is no hand to follow, so the old cards and turn must not linger.
    if (!Seated()) seen_ = {};
}
// [docs-end:seats]

void TableModel::TakeStart(const HandStart& start) {
    // This also puts lastMove back to 0, so the first move of a hand is expected to be number 1.
    seen_ = {};
    seen_.inPlay = true;
    seen_.number = start.hand;
    seen_.dealer = start.dealer;
    seen_.turn = start.turn;
    seen_.top = start.top;
    seen_.suit = start.suit;
    seen_.cards = start.yourCards;
    for (int seat = 0; seat < kSeats; ++seat) seen_.counts[seat] = start.counts[seat];
    seen_.stock = start.stock;
    for (int seat = 0; seat < kSeats; ++seat) players_[seat].m_nData2 = start.counts[seat];
    MarkPlaying(true);
}

void TableModel::TakeMove(const MoveReport& move) {
    lastMove_ = move;
    // After move 4, a report numbered 6 counts as one gap, however many were skipped; 6 then
    // becomes the last move, so 7 is in order again.
    if (move.number != seen_.lastMove + 1) ++moveGaps_;
    seen_.lastMove = move.number;
    // A drawn card binds only until the next report; it is set again below if this seat drew and
    // still has the turn.
    seen_.drawn = kNoCard;
    std::vector<Card>& cards = seen_.cards;
    if (move.seat == seat_ && move.kind == MoveKind::kPlay)
        cards.erase(std::remove(cards.begin(), cards.end(), move.card), cards.end());
    if (move.seat == seat_ && move.kind == MoveKind::kDraw && IsCard(move.card)) {
        cards.push_back(move.card);
        if (move.nextTurn == seat_) seen_.drawn = move.card;
    }
    if (move.kind == MoveKind::kPlay) seen_.top = move.card;
    // The suit comes from the report, not from the card: an 8 of clubs may name hearts.
    seen_.suit = move.suit;
    seen_.turn = move.nextTurn == kNoSeat ? -1 : move.nextTurn;
    for (int seat = 0; seat < kSeats; ++seat) {
        // Counts are the server's, not reckoned from the cards held here; SeenHand compares the
        // two for this seat.
        seen_.counts[seat] = move.counts[seat];
        players_[seat].m_nData2 = move.counts[seat];
    }
    seen_.stock = move.stock;
}

void TableModel::TakeOver(const HandOver& over) {
    lastOver_ = over;
    // Only the turn and the play flag end here; the cards, top card and counts stay readable until
    // the next deal.
    seen_.inPlay = false;
    seen_.turn = -1;
    for (int seat = 0; seat < kSeats; ++seat) {
        players_[seat].m_nData3 = over.points[seat];
        players_[seat].m_nData1 = over.totals[seat];
    }
    MarkPlaying(false);
}

void TableModel::MarkPlaying(bool playing) {
    for (int seat = 0; seat < kSeats; ++seat)
        if (SeatTaken(seat)) players_[seat].m_byState = playing ? kPlayerStatePlaying : 0;
}

std::optional<Hand> TableModel::SeenHand() const {
    // MyTurn must come first, as it ensures that seat_ is a valid index before counts is read.
    if (!MyTurn() || seen_.counts[seat_] != static_cast<int>(seen_.cards.size()) ||
        !IsCard(seen_.top))
        return std::nullopt;
    std::array<bool, 256> known{};
    for (Card card : seen_.cards) known[card] = true;
    known[seen_.top] = true;
    std::vector<Card> unseen;
    // Collects the cards that are neither in this hand nor on top. With 52 cards, five held and
    // one on top, 46 remain.
    for (Suit suit = 0; suit < kSuits; ++suit)
        for (int rank = 1; rank <= kRanks; ++rank)
            if (!known[MakeCard(suit, rank)]) unseen.push_back(MakeCard(suit, rank));
    Position position;
    position.dealer = seen_.dealer;
    position.turn = seat_;
    position.suit = seen_.suit;
    position.drawn = seen_.drawn;
    auto take = [&unseen](std::vector<Card>& into, int count) {
        // The negative check comes before the cast, which would turn -1 into a huge number. A
        // count larger than what is left means the picture does not add up.
        if (count < 0 || static_cast<std::size_t>(count) > unseen.size()) return false;
        const auto from = unseen.end() - count;
        into.assign(from, unseen.end());
        unseen.erase(from, unseen.end());
        return true;
    };
    for (int seat = 0; seat < kSeats; ++seat) {
        if (seat == seat_) {
            position.hands[seat] = seen_.cards;
        } else if (!take(position.hands[seat], seen_.counts[seat])) {
            return std::nullopt;
        }
    }
    if (!take(position.stock, seen_.stock)) return std::nullopt;
    // Continuing with those 46: three mates with five each leave 31, a stock of 28 leaves 3, and
    // the top card makes a discard pile of 4. Which hidden card lands where is arbitrary, so the
    // result says nothing about the mates' real hands.
    position.discard = std::move(unseen);  // what is left lies under the top card
    position.discard.push_back(seen_.top);
    return Hand::FromPosition(position, DealRandom(0));
}

std::vector<Move> TableModel::LegalMoves() const {
    const auto hand = SeenHand();
    // An empty list can mean that it is another seat's turn or that no consistent position could
    // be built.
    return hand ? hand->LegalMoves(seat_) : std::vector<Move>{};
}

}  // namespace eights::client
