#include "table.h"

#include <games/eights/rules/bot.h>

#include <games/eights/protocol/event_text.h>

namespace eights::server {
namespace {

using protocol::Reason;

Reason ReasonFor(MoveError error) {
    switch (error) {
        case MoveError::kHandOver:
            return Reason::kNoHand;
        case MoveError::kNotYourTurn:
            return Reason::kNotYourTurn;
        case MoveError::kNotHeld:
            return Reason::kCardNotHeld;
        case MoveError::kNotLegal:
            return Reason::kCardNotLegal;
        case MoveError::kBadSuit:
            return Reason::kBadSuit;
        case MoveError::kHoldsLegalCard:
            return Reason::kHoldsLegalCard;
        case MoveError::kAlreadyDrew:
            return Reason::kAlreadyDrew;
        case MoveError::kStockEmpty:
            return Reason::kStockEmpty;
        case MoveError::kMustMove:
        case MoveError::kNone:
            break;
    }
    return Reason::kMustMove;
}

// SplitMix64's finaliser: neighbouring tables and hands get unrelated deals.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

const char* DepartureWord(Departure why) {
    switch (why) {
        case Departure::kLeft:
            return "left";
        case Departure::kDisconnected:
            return "disconnected";
        case Departure::kTimedOut:
            return "timeouts";
    }
    return "?";
}

template <std::size_t N>
std::array<std::uint8_t, N> Narrow(const std::array<std::size_t, N>& values) {
    std::array<std::uint8_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::uint8_t>(values[i]);
    return out;
}

}  // namespace

std::uint64_t DealSeed(std::uint64_t seed, std::uint16_t table, std::uint64_t dealt) {
    return Mix(Mix(Mix(seed) ^ table) ^ dealt);
}

Table::Table(std::uint16_t id, TableRules rules, std::uint64_t seed, GameHost& host,
             Counters& counters)
    : id_(id), rules_(rules), seed_(seed), host_(host), counters_(counters), match_(rules.match) {}

int Table::SeatsTaken() const {
    int taken = 0;
    for (const Seat& seat : seats_) taken += seat.taken ? 1 : 0;
    return taken;
}

std::optional<int> Table::SeatOf(ClientNumber client) const {
    for (int seat = 0; seat < kSeats; ++seat)
        if (client != 0 && seats_[seat].client == client) return seat;
    return std::nullopt;
}

protocol::TableSummary Table::Summary() const {
    return {id_, static_cast<std::uint8_t>(SeatsTaken()), Playing()};
}

std::string Table::Describe() const {
    std::string line = "table=" + std::to_string(id_) + " playing=" + (Playing() ? "yes" : "no") +
                       " hand=" + std::to_string(handNumber_) +
                       " move=" + std::to_string(Playing() ? hand_->MovesMade() : 0) +
                       " turn=" + SeatText(Playing() ? hand_->Turn() : -1) +
                       " totals=" + NumberList(match_.Totals());
    for (int i = 0; i < kSeats; ++i) {
        const Seat& seat = seats_[i];
        line += " seat" + std::to_string(i) + "=";
        if (!seat.taken) {
            line += "-";
            continue;
        }
        line += (seat.client ? std::to_string(seat.client) : "-") + "/" + EscapedName(seat.name) +
                "/" + (seat.ready ? "r" : "") + (seat.serverPlays ? "s" : "");
    }
    return line;
}

std::optional<Reason> Table::Sit(int seat, ClientNumber client, const std::wstring& name,
                                 std::uint32_t peerId) {
    if (Playing()) return Reason::kTablePlaying;
    if (seats_[seat].taken) return Reason::kSeatTaken;
    seats_[seat] = Seat{true, client, name, peerId};
    match_.ResetSeat(seat);
    Event("sit", "seat=" + std::to_string(seat) + " client=" + std::to_string(client) +
                     " name=" + EscapedName(name));
    BroadcastState();
    return std::nullopt;
}

std::optional<Reason> Table::Ready(int seat) {
    if (Playing()) return Reason::kHandInPlay;
    if (seats_[seat].ready) return Reason::kAlreadyReady;
    seats_[seat].ready = true;
    Event("ready", "seat=" + std::to_string(seat));
    BroadcastState();
    for (const Seat& s : seats_)
        if (!s.taken || !s.ready) return std::nullopt;
    StartHand();
    return std::nullopt;
}

std::optional<Reason> Table::MakeMove(int seat, const Move& move) {
    if (!Playing()) return Reason::kNoHand;
    const MoveError error = hand_->Check(seat, move);
    if (error != MoveError::kNone) return ReasonFor(error);
    seats_[seat].timeouts = 0;
    Apply(seat, move, protocol::MoveBy::kPlayer);
    PlayServerSeats();
    return std::nullopt;
}

void Table::Leave(int seat, Departure why) {
    const ClientNumber client = seats_[seat].client;
    Event("leave", "seat=" + std::to_string(seat) + " client=" + std::to_string(client) +
                       " why=" + DepartureWord(why));
    if (Playing()) {
        GiveSeatToServer(seat, why);
    } else {
        seats_[seat] = Seat{};
        if (SeatsTaken() == 0) match_.Restart();
        BroadcastState();
    }
    // A client still connected learns that it sits no more.
    if (why != Departure::kDisconnected) host_.Send(client, protocol::Encode(StateFor(-1)));
}

void Table::HandOnEmote(int seat, std::uint8_t emote) {
    Event("emote", "seat=" + std::to_string(seat) + " emote=" + std::to_string(emote));
    const protocol::Buffer bytes =
        protocol::Encode(protocol::SeatEmote{static_cast<std::uint8_t>(seat), emote});
    for (int other = 0; other < kSeats; ++other)
        if (other != seat && seats_[other].client != 0) host_.Send(seats_[other].client, bytes);
}

void Table::ChangePeer(int seat, std::uint32_t peerId) {
    seats_[seat].peerId = peerId;
    BroadcastState();
}

void Table::OnTimer(TimePoint now) {
    if (!Playing() || now < deadline_) return;
    const int seat = hand_->Turn();
    const int timeouts = ++seats_[seat].timeouts;
    ++counters_.timeouts;
    Event("timeout", "hand=" + std::to_string(handNumber_) + " seat=" + std::to_string(seat) +
                         " count=" + std::to_string(timeouts));
    Broadcast(
        protocol::SeatNotice{static_cast<std::uint8_t>(seat), protocol::SeatEvent::kTimedOut});
    // The bot makes the whole turn: a legal card it draws, it plays.
    while (Playing() && hand_->Turn() == seat)
        Apply(seat, ChooseMove(*hand_, seat), protocol::MoveBy::kServerOnTimeout);
    if (timeouts >= 2 && seats_[seat].client != 0) {
        Leave(seat, Departure::kTimedOut);
    } else {
        PlayServerSeats();
    }
}

void Table::StartHand() {
    if (match_.Over()) match_.Restart();
    handNumber_ = match_.HandsPlayed() + 1;
    const int dealer = nextDealer_;
    nextDealer_ = NextSeat(nextDealer_);
    hand_ = Hand::Deal(dealer, DealRandom(DealSeed(seed_, id_, dealt_++)));
    ++counters_.hands;
    // Ready is for the next hand: every player says it again once this one is over.
    for (Seat& seat : seats_) seat.ready = false;
    const Hand& hand = *hand_;
    const std::string number = "hand=" + std::to_string(handNumber_);
    Event("hand", number + " dealer=" + std::to_string(dealer) +
                      " turn=" + std::to_string(hand.Turn()) + " top=" + CardName(hand.Top()) +
                      " suit=" + std::string(SuitName(hand.SuitToFollow())) +
                      " stock=" + std::to_string(hand.StockCount()));
    protocol::HandStart start;
    start.hand = static_cast<std::uint16_t>(handNumber_);
    start.dealer = static_cast<std::uint8_t>(dealer);
    start.turn = static_cast<std::uint8_t>(hand.Turn());
    start.top = hand.Top();
    start.suit = hand.SuitToFollow();
    start.stock = static_cast<std::uint8_t>(hand.StockCount());
    for (int seat = 0; seat < kSeats; ++seat)
        start.counts[seat] = static_cast<std::uint8_t>(hand.Cards(seat).size());
    for (int seat = 0; seat < kSeats; ++seat) {
        Event("deal",
              number + " seat=" + std::to_string(seat) + " cards=" + CardList(hand.Cards(seat)));
        start.yourCards.assign(hand.Cards(seat).begin(), hand.Cards(seat).end());
        SendTo(seat, start);
    }
    RestartTurnClock();
}

void Table::Apply(int seat, const Move& move, protocol::MoveBy by) {
    const MoveOutcome out = hand_->Apply(seat, move);
    ++counters_.moves;
    if (by != protocol::MoveBy::kPlayer) ++counters_.serverMoves;
    std::array<std::size_t, kSeats> counts{};
    for (int s = 0; s < kSeats; ++s) counts[s] = hand_->Cards(s).size();
    const std::string number = "hand=" + std::to_string(handNumber_);
    Event("move", number + " move=" + std::to_string(out.number) + " seat=" + std::to_string(seat) +
                      " kind=" + std::string(MoveKindWord(out.kind)) + " card=" +
                      CardName(out.card) + " suit=" + std::string(SuitName(hand_->SuitToFollow())) +
                      " next=" + SeatText(out.nextTurn) + " counts=" + NumberList(counts) +
                      " stock=" + std::to_string(hand_->StockCount()) +
                      " by=" + std::string(MoveByWord(by)));
    if (out.reshuffled)
        Event("reshuffle", number + " stock=" + std::to_string(hand_->StockCount()));

    protocol::MoveReport report;
    report.number = static_cast<std::uint16_t>(out.number);
    report.seat = static_cast<std::uint8_t>(seat);
    report.kind = out.kind;
    report.suit = hand_->SuitToFollow();
    report.nextTurn =
        out.nextTurn < 0 ? protocol::kNoSeat : static_cast<std::uint8_t>(out.nextTurn);
    report.counts = Narrow(counts);
    report.stock = static_cast<std::uint8_t>(hand_->StockCount());
    report.by = by;
    for (int s = 0; s < kSeats; ++s) {
        // A drawn card is for its drawer's eyes only.
        report.card = out.kind == MoveKind::kDraw && s != seat ? kNoCard : out.card;
        SendTo(s, report);
    }
    if (hand_->Over()) {
        FinishHand();
    } else {
        RestartTurnClock();
    }
}

void Table::PlayServerSeats() {
    while (Playing() && seats_[hand_->Turn()].serverPlays) {
        const int seat = hand_->Turn();
        Apply(seat, ChooseMove(*hand_, seat), protocol::MoveBy::kServerForGone);
    }
}

void Table::FinishHand() {
    const HandResult result = Score(*hand_);
    if (result.end != HandEnd::kAbandoned) match_.Record(result);
    ++counters_.handsOver;
    protocol::HandOver over;
    over.winner = result.winner ? static_cast<std::uint8_t>(*result.winner) : protocol::kNoWinner;
    over.points = result.points;
    over.totals = match_.Totals();
    over.matchOver = match_.Over();
    over.end = result.end;
    Event("over", "hand=" + std::to_string(handNumber_) +
                      " winner=" + SeatText(result.winner.value_or(-1)) +
                      " end=" + std::string(HandEndWord(result.end)) + " points=" +
                      NumberList(result.points) + " totals=" + NumberList(match_.Totals()) +
                      " match=" + (over.matchOver ? "over" : "on"));
    Broadcast(over);
    hand_.reset();
    deadline_ = TimePoint::max();
    for (int seat = 0; seat < kSeats; ++seat) {
        if (!seats_[seat].serverPlays) continue;
        seats_[seat] = Seat{};
        Event("free", "seat=" + std::to_string(seat));
        Broadcast(
            protocol::SeatNotice{static_cast<std::uint8_t>(seat), protocol::SeatEvent::kFreed});
    }
    for (Seat& seat : seats_) seat.timeouts = 0;
    if (SeatsTaken() == 0) match_.Restart();
    BroadcastState();
}

void Table::GiveSeatToServer(int seat, Departure why) {
    seats_[seat].client = 0;
    seats_[seat].serverPlays = true;
    const auto s = static_cast<std::uint8_t>(seat);
    if (why != Departure::kTimedOut) Broadcast(protocol::SeatNotice{s, protocol::SeatEvent::kLeft});
    Broadcast(protocol::SeatNotice{s, protocol::SeatEvent::kServerPlays});
    BroadcastState();
    for (const Seat& other : seats_)
        if (!other.serverPlays) return PlayServerSeats();
    // Nobody is left to play against.
    hand_->Abandon();
    FinishHand();
}

void Table::RestartTurnClock() {
    const bool waiting =
        Playing() && rules_.turnTimeout.count() > 0 && !seats_[hand_->Turn()].serverPlays;
    deadline_ = waiting ? host_.Now() + rules_.turnTimeout : TimePoint::max();
}

protocol::TableState Table::StateFor(int seat) const {
    protocol::TableState state;
    state.table = id_;
    state.yourSeat = seat < 0 ? protocol::kNoSeat : static_cast<std::uint8_t>(seat);
    for (int i = 0; i < kSeats; ++i) {
        const Seat& s = seats_[i];
        if (!s.taken) continue;
        protocol::SeatState& out = state.seats[i];
        out.flags = protocol::kSeatTaken | (s.ready ? protocol::kSeatReady : 0) |
                    (s.serverPlays ? protocol::kSeatServerPlays : 0);
        out.peerId = s.peerId;
        out.total = match_.Totals()[i];
        out.name = s.name;
    }
    return state;
}

void Table::SendTo(int seat, const protocol::ServerMessage& message) {
    if (seats_[seat].client != 0) host_.Send(seats_[seat].client, protocol::Encode(message));
}

void Table::Broadcast(const protocol::ServerMessage& message) {
    const protocol::Buffer bytes = protocol::Encode(message);
    for (const Seat& seat : seats_)
        if (seat.client != 0) host_.Send(seat.client, bytes);
}

void Table::BroadcastState() {
    for (int seat = 0; seat < kSeats; ++seat)
        if (seats_[seat].client != 0) SendTo(seat, StateFor(seat));
}

void Table::Event(const std::string& what, const std::string& fields) {
    host_.Event(what + " table=" + std::to_string(id_) + " " + fields);
}

}  // namespace eights::server
