// The table server over loopback with raw clients: seating and the lobby, a hand played out, and
// every kind of bad input refused with the game left as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include <games/eights/protocol/event_text.h>
#include <tests/tools/refserver/wire_messages.h>

#include "table_fixture.h"

namespace {

using namespace eights_test;

// Only the table count and the seed are set; the other rules keep their defaults.
eights::server::LobbyRules Rules(std::uint64_t seed, int tables = 2) {
    eights::server::LobbyRules rules;
    rules.tables = tables;
    rules.seed = seed;
    return rules;
}

TEST(EightsLobby, SeatsPlayersTellsEverySeatAndDealsWhenAllAreReady) {
    auto server = StartServer(Rules(5));
    ASSERT_TRUE(server);
    Player ann(server->TcpPort()), bo(server->TcpPort());
    ASSERT_TRUE(ann.Greet() && bo.Greet());

    ann.Send(ListTables{});
    const auto empty = ann.WaitFor<TableList>();
    ASSERT_TRUE(empty);
    // Each summary gives the table's number, how many sit there and whether a hand is being
    // played.
    EXPECT_EQ(empty->tables, (std::vector<TableSummary>{{1, 0, false}, {2, 0, false}}));

    // Tables are numbered from 1 and seats from 0, so this is the last seat of the last table.
    ann.Send(Sit{2, 3, L"Ann"});
    const auto first = ann.WaitFor<TableState>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->table, 2);
    EXPECT_EQ(first->yourSeat, 3);
    EXPECT_EQ(first->seats[3], (SeatState{kSeatTaken, ann.Session(), 0, L"Ann"}));
    EXPECT_EQ(first->seats[0].flags, 0);

    bo.Send(Sit{2, 0, L"Bo 波"});
    ASSERT_TRUE(bo.WaitFor<TableState>());
    // Ann's own sit was answered by the state taken above, so the next state she gets is the one
    // that Bo's sit caused.
    const auto told = ann.WaitFor<TableState>();
    ASSERT_TRUE(told) << "a sitter's table mates are told";
    EXPECT_EQ(told->yourSeat, 3);
    EXPECT_EQ(told->seats[0], (SeatState{kSeatTaken, bo.Session(), 0, L"Bo 波"}))
        << "with its peer id, its session";
    // The log writes the name as percent-encoded UTF-8: the space becomes %20 and 波 its three
    // bytes E6 B3 A2.
    EXPECT_TRUE(server->WaitForLine("sit table=2 seat=0 client=2 name=Bo%20%E6%B3%A2"));

    bo.Send(ListTables{});
    const auto listed = bo.WaitFor<TableList>();
    ASSERT_TRUE(listed);
    // Index 1 is table 2, where Ann and Bo now sit; two ready players short of four leave it not
    // playing.
    EXPECT_EQ(listed->tables[1], (TableSummary{2, 2, false}));

    // Table 1 is still empty, while table 2 already has two seats taken.
    auto players = SeatFour(server->TcpPort(), 1);
    ASSERT_TRUE(ReadyAll(Pointers(players)));
    for (auto& p : players) {
        EXPECT_EQ(p->view().cards.size(), std::size_t{kCardsDealt});
        EXPECT_EQ(p->view().counts, (std::array<int, kSeats>{5, 5, 5, 5}));
        EXPECT_EQ(p->view().turn, 1) << "the seat after the first dealer, seat 0";
    }
    const auto hand = LinesStarting(*server, "hand table=1");
    ASSERT_EQ(hand.size(), 1u);
    EXPECT_EQ(Field(hand[0], "dealer"), "0");
    EXPECT_EQ(Field(hand[0], "top"), CardName(players[0]->view().top));
    for (int seat = 0; seat < kSeats; ++seat) {
        // The server's record of each deal must match the cards that seat was sent, in the same
        // order.
        const auto deal =
            LinesStarting(*server, "deal table=1 hand=1 seat=" + std::to_string(seat));
        ASSERT_EQ(deal.size(), 1u);
        EXPECT_EQ(Field(deal[0], "cards"), eights::CardList(players[seat]->view().cards));
    }
}

TEST(EightsLobby, AHandPlayedOutLooksTheSameToEverySeatAndToTheServersRecord) {
    auto server = StartServer(Rules(11));
    ASSERT_TRUE(server);
    auto players = SeatFour(server->TcpPort());
    const auto all = Pointers(players);
    ASSERT_TRUE(ReadyAll(all));
    ASSERT_TRUE(PlayHand(all));

    const View& first = players[0]->view();
    const auto moves = LinesStarting(*server, "move table=1 hand=1 ");
    // This must stop the test on a mismatch, as the loop uses one index for both lists.
    ASSERT_EQ(moves.size(), first.moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const MoveReport& m = first.moves[i];
        // Moves are numbered from 1, so the entry at index 0 must say move=1.
        EXPECT_EQ(Field(moves[i], "move"), std::to_string(i + 1));
        EXPECT_EQ(Field(moves[i], "seat"), std::to_string(m.seat));
        EXPECT_EQ(Field(moves[i], "stock"), std::to_string(m.stock));
        EXPECT_EQ(Field(moves[i], "by"), "player");
    }
    for (const auto& p : players) {
        const View& v = p->view();
        EXPECT_FALSE(v.moveGap);
        EXPECT_TRUE(v.refusals.empty());
        ASSERT_EQ(v.moves.size(), first.moves.size());
        for (std::size_t i = 0; i < v.moves.size(); ++i) {
            // These are copies, so blanking a card below leaves both views as they were received.
            MoveReport mine = v.moves[i], theirs = first.moves[i];
            // A drawn card is shown to its drawer alone.
            if (mine.kind == MoveKind::kDraw) {
                // For a draw the card must be hidden exactly when the drawer is another seat. Seat
                // 0's list hides different draws from seat 3's, so both cards are then blanked to
                // let the rest of the report be compared.
                EXPECT_EQ(mine.card == kNoCard, mine.seat != v.seat) << "move " << i + 1;
                mine.card = theirs.card = kNoCard;
            }
            EXPECT_EQ(mine, theirs) << "move " << i + 1;
        }
        EXPECT_EQ(v.over, first.over);
        EXPECT_EQ(v.counts[v.seat], static_cast<int>(v.cards.size())) << "its own hand adds up";
    }
    ASSERT_TRUE(first.over);
    const HandOver& over = *first.over;
    // A hand can also end with nobody out of cards, so the winner's empty hand is checked only for
    // this ending.
    if (over.end == HandEnd::kWentOut) {
        EXPECT_EQ(first.counts[over.winner], 0);
    }
    const auto stats = server->Command("stats");
    ASSERT_FALSE(stats.empty());
    EXPECT_EQ(Field(stats[0], "moves"), std::to_string(moves.size()));
    EXPECT_EQ(Field(stats[0], "refusals"), "0");
    EXPECT_EQ(Field(stats[0], "hands_over"), "1");

    // Between hands the table waits for every player to be ready again.
    EXPECT_TRUE(players[2]->WaitUntil([](const View& v) {
        return std::all_of(v.state->seats.begin(), v.state->seats.end(),
                           [](const SeatState& s) { return s.flags == kSeatTaken; });
    }));
}

// One refused message: who sends it, its bytes, and the refusal it must get.
struct BadInput {
    // Printed when the case fails, to tell which row it was.
    const char* what;
    int sender;  // 0 to 3 the seated players, 4 a greeted client at no seat, 5 one never greeted
    raw_test::Bytes bytes;
    // The type the refusal must echo, taken from the message itself; 0 when there are fewer than
    // two bytes to hold one.
    std::uint16_t type;
    Reason reason;
};

raw_test::Bytes Bytes(const ClientMessage& message) {
    return Encode(message);
}

// A message with a type and no body, low byte first: 3100 is 0x0C1C and goes out as 1C 0C.
raw_test::Bytes TypeOnly(std::uint16_t type) {
    return {static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8)};
}

// Sends one case at a time and waits for its refusal before the next, so each answer belongs to
// its own row. Other messages on the way are taken into the sender's view and passed over. A
// failed ASSERT leaves only this function; the calling test goes on.
void ExpectRefused(const std::vector<Player*>& senders, const std::vector<BadInput>& cases) {
    for (const BadInput& c : cases) {
        Player& sender = *senders[c.sender];
        ASSERT_TRUE(sender.SendBytes(c.bytes)) << c.what;
        const auto refusal = sender.WaitFor<Refusal>();
        ASSERT_TRUE(refusal) << c.what;
        EXPECT_EQ(*refusal, (Refusal{c.type, c.reason})) << c.what;
    }
}

// The first seed from 1 whose first deal at table 1 gives the leader a plain card it may play
// and a card it may not.
std::uint64_t SeedForRefusals() {
    // There is no upper limit: the search ends at the first seed that fits. It repeats the
    // server's deal through DealSeed, with seat 0 as dealer, so seat 1 leads and its cards are the
    // ones that matter.
    for (std::uint64_t seed = 1;; ++seed) {
        const Hand hand = Hand::Deal(0, DealRandom(eights::server::DealSeed(seed, 1, 0)));
        bool legal = false, illegal = false;
        for (Card c : hand.Cards(1)) {
            // A wild card does not count as the legal one, because the test plays this card
            // without a suit and also expects a refusal when a suit is named with it.
            legal = legal || (!IsWild(c) && hand.IsLegal(c));
            illegal = illegal || !hand.IsLegal(c);
        }
        if (legal && illegal) return seed;
    }
}

TEST(EightsLobby, BadInputIsRefusedWithItsReasonAndChangesNothing) {
    auto server = StartServer(Rules(SeedForRefusals()));
    ASSERT_TRUE(server);
    auto players = SeatFour(server->TcpPort());
    // Both connect after the four players, so the seats keep clients 1 to 4 and seat 1 is client 2
    // in the log. Only the stranger greets; the other must be refused for having no session.
    Player stranger(server->TcpPort()), unknown(server->TcpPort());
    ASSERT_TRUE(stranger.Greet());
    // The order here is what BadInput::sender indexes: seats 0 to 3, then the stranger at 4 and
    // the one never greeted at 5.
    std::vector<Player*> senders = Pointers(players);
    senders.push_back(&stranger);
    senders.push_back(&unknown);

    // With its last byte gone the message still names type 3001, so the refusal can echo the type
    // although the body is incomplete.
    raw_test::Bytes shortSit = Bytes(Sit{1, 0, L"x"});
    shortSit.pop_back();
    // Nobody is ready yet, so table 1 is full but has no hand: a seat there is refused as taken,
    // not as playing, and a draw for want of a hand.
    const std::vector<BadInput> beforeTheHand = {
        {"no bytes", 4, {}, 0, Reason::kTooShort},
        {"one byte", 4, {0x42}, 0, Reason::kTooShort},
        {"a server's type", 4, TypeOnly(3100), 3100, Reason::kUnknownType},
        {"the echo server's kind of message", 4, {7, 0, 'a'}, 7, Reason::kUnknownType},
        {"a sit cut short", 4, shortSit, 3001, Reason::kTooShort},
        {"before the hello", 5, Bytes(ListTables{}), 3000, Reason::kNoSession},
        {"table 0", 4, Bytes(Sit{0, 0, L"x"}), 3001, Reason::kNoSuchTable},
        {"table 3 of 2", 4, Bytes(Sit{3, 0, L"x"}), 3001, Reason::kNoSuchTable},
        {"seat 4", 4, Bytes(Sit{2, 4, L"x"}), 3001, Reason::kNoSuchSeat},
        {"an empty name", 4, Bytes(Sit{2, 0, L""}), 3001, Reason::kBadName},
        {"a control character", 4, Bytes(Sit{2, 0, L"a\nb"}), 3001, Reason::kBadName},
        {"a seat taken", 4, Bytes(Sit{1, 2, L"x"}), 3001, Reason::kSeatTaken},
        {"a sit while seated", 0, Bytes(Sit{2, 0, L"x"}), 3001, Reason::kAlreadySeated},
        {"a leave at no seat", 4, Bytes(Leave{}), 3002, Reason::kNotSeated},
        {"a play at no seat", 4, Bytes(Play{0x01, kNoSuit}), 3004, Reason::kNotSeated},
        {"a move before the hand", 1, Bytes(Draw{}), 3005, Reason::kNoHand},
    };
    ExpectRefused(senders, beforeTheHand);
    players[0]->Send(Ready{});
    // The state that answers the first ready is taken in before the second is sent.
    ASSERT_TRUE(players[0]->WaitFor<TableState>());
    ExpectRefused(senders, {{"ready twice", 0, Bytes(Ready{}), 3003, Reason::kAlreadyReady}});

    // Seat 0 is ready already, and a second ready from it would be one more refusal. The other
    // three start the hand, and seat 0's own start is then awaited apart.
    ASSERT_TRUE(ReadyAll({senders[1], senders[2], senders[3]}));
    ASSERT_TRUE(players[0]->WaitFor<HandStart>());
    // The seed dealt seat 1, which leads, a card it may play and one it may not.
    const View& leader = players[1]->view();
    ASSERT_EQ(leader.turn, 1);
    // Picked from the player's view with the client's rule, not from the Hand used in the seed
    // search, so the asserts below also show that the server dealt as predicted.
    Card legal = kNoCard, illegal = kNoCard;
    for (Card c : leader.cards) {
        if (!IsWild(c) && CanPlayOn(c, leader.top, leader.suit)) legal = c;
        if (!CanPlayOn(c, leader.top, leader.suit)) illegal = c;
    }
    ASSERT_NE(legal, kNoCard) << "the server dealt what DealSeed says";
    ASSERT_NE(illegal, kNoCard);
    // Seat 2 holds this card, so it serves two cases: played by seat 2 it is out of turn, and
    // played by seat 1 it is a card not held.
    const Card elsewhere = players[2]->view().cards[0];
    const std::vector<std::string> tablesBefore = server->Command("tables");

    // All of these rest on the turn staying with seat 1 and on its holding a legal card, which is
    // why its draw and pass are refused. Were one of them accepted, the reasons for the rows after
    // it would change.
    const std::vector<BadInput> duringTheHand = {
        {"a sit at a playing table", 4, Bytes(Sit{1, 0, L"x"}), 3001, Reason::kTablePlaying},
        {"ready during the hand", 2, Bytes(Ready{}), 3003, Reason::kHandInPlay},
        {"out of turn", 2, Bytes(Play{elsewhere, kNoSuit}), 3004, Reason::kNotYourTurn},
        {"a card it does not hold", 1, Bytes(Play{elsewhere, kNoSuit}), 3004, Reason::kCardNotHeld},
        {"a byte that is no card", 1, Bytes(Play{0x0E, kNoSuit}), 3004, Reason::kCardNotHeld},
        {"a card that does not follow", 1, Bytes(Play{illegal, kNoSuit}), 3004,
         Reason::kCardNotLegal},
        {"a suit named with a plain card", 1, Bytes(Play{legal, 2}), 3004, Reason::kBadSuit},
        {"a draw holding a legal card", 1, Bytes(Draw{}), 3005, Reason::kHoldsLegalCard},
        {"a pass holding a legal card", 1, Bytes(Pass{}), 3006, Reason::kMustMove},
        {"garbage mid-hand", 1, {0xFF, 0xFF, 0xFF}, 0xFFFF, Reason::kUnknownType},
    };
    ExpectRefused(senders, duringTheHand);
    EXPECT_EQ(server->Command("tables"), tablesBefore) << "nothing changed";
    // No sender's view has taken in a move, so no refused message was passed on as one.
    for (Player* p : senders) EXPECT_TRUE(p->view().moves.empty());

    players[1]->Send(Play{legal, kNoSuit});
    const auto move = players[3]->WaitFor<MoveReport>();
    ASSERT_TRUE(move);
    EXPECT_EQ(move->number, 1) << "the first move is still the first";
    EXPECT_EQ(move->card, legal);

    const auto stats = server->Command("stats");
    ASSERT_FALSE(stats.empty());
    // The 1 is the second ready, sent between the two lists: 16 + 1 + 10 = 27 refusals.
    EXPECT_EQ(Field(stats[0], "refusals"),
              std::to_string(beforeTheHand.size() + 1 + duringTheHand.size()));
    EXPECT_TRUE(server->WaitForLine("refusal client=2 type=3004 reason=card-not-legal"));
}

}  // namespace

namespace {

// Checks who gets an emote and who does not, with a silent wait for those who must hear nothing.
TEST(EightsLobby, HandsAnEmoteOnToTheOtherSeatsOnlyFromASeatedPlayer) {
    auto server = StartServer(Rules(6));
    ASSERT_TRUE(server);
    auto players = SeatFour(server->TcpPort());
    players[2]->Send(Emote{3});
    for (int seat : {0, 1, 3}) {
        const auto told = players[seat]->WaitFor<SeatEmote>();
        ASSERT_TRUE(told) << seat;
        EXPECT_EQ(*told, (SeatEmote{2, 3})) << seat;
    }
    // Quiet fails on any message, not just an emote. It can be used here because SeatFour has each
    // player read on until all four seats show as taken.
    EXPECT_TRUE(players[2]->Quiet()) << "not back to its sender";
    EXPECT_TRUE(server->WaitForLine("emote table=1 seat=2 emote=3"));

    Player stranger(server->TcpPort());
    // Greeted, so the refusal is for having no seat and not for having no session.
    ASSERT_TRUE(stranger.Greet());
    stranger.Send(Emote{0});
    const auto refused = stranger.WaitFor<Refusal>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, (Refusal{kEmote.type, Reason::kNotSeated}));
    EXPECT_TRUE(players[0]->Quiet());
}

}  // namespace
