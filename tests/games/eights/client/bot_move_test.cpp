// The bot chooses only moves that the server's own check passes, in hands it sees only as a
// player does; the table model keeps the seats and counts as the server tells them.
#include <gtest/gtest.h>

#include <algorithm>

#include <games/eights/client/bot_player.h>
#include <games/eights/client/table_model.h>

namespace {

using namespace eights;
using namespace eights::client;
using namespace eights::protocol;

// Fills the seats with values made from their numbers: peer ids 100 to 103 and names P0 to P3, so
// a value kept at the wrong seat shows up in a check.
TableState StateFor(int mySeat, bool ready = false) {
    TableState state;
    state.table = 4;
    state.yourSeat = static_cast<std::uint8_t>(mySeat);
    for (int seat = 0; seat < kSeats; ++seat)
        state.seats[seat] = {static_cast<std::uint8_t>(kSeatTaken | (ready ? kSeatReady : 0)),
                             100u + seat, 10 * seat, L"P" + std::to_wstring(seat)};
    return state;
}

// What `seat` is told of `hand` if it had just been dealt so: the cards it holds, the top,
// the suit, the counts and the stock.
HandStart StartAsSeen(const Hand& hand, int seat, int number = 1) {
    // Only `seat`'s own cards are copied; the other hands go out as mere counts, so a model fed
    // with this cannot know more than a player does.
    HandStart start;
    start.hand = static_cast<std::uint16_t>(number);
    start.dealer = static_cast<std::uint8_t>(hand.Dealer());
    start.turn = static_cast<std::uint8_t>(hand.Turn());
    start.top = hand.Top();
    start.suit = hand.SuitToFollow();
    start.stock = static_cast<std::uint8_t>(hand.StockCount());
    for (int s = 0; s < kSeats; ++s)
        start.counts[s] = static_cast<std::uint8_t>(hand.Cards(s).size());
    start.yourCards.assign(hand.Cards(seat).begin(), hand.Cards(seat).end());
    return start;
}

// The model of the seat on turn in `hand`, fed as that seat's client is fed. A card drawn
// this turn reaches it as the draw's report.
void Feed(TableModel& model, const Hand& hand) {
    // The model is seated wherever the turn is, so the bot asked afterwards always has a move to
    // make.
    const int seat = hand.Turn();
    model.Apply(StateFor(seat, true));
    if (hand.Drawn() == kNoCard) {
        model.Apply(StartAsSeen(hand, seat));
        return;
    }
    // Seen one card earlier, then the draw.
    HandStart before = StartAsSeen(hand, seat);
    // Takes the drawn card back out, so that the report below can deal it in again. For a hand of
    // 2D and 7H with 7H drawn and 20 in stock, the model first hears of 2D alone, a count of 1 and
    // a stock of 21; the draw then makes them 2 and 20. The drawn card must be among the seat's
    // cards, since erasing at end() is undefined.
    before.yourCards.erase(
        std::find(before.yourCards.begin(), before.yourCards.end(), hand.Drawn()));
    before.counts[seat] -= 1;
    before.stock += 1;
    model.Apply(before);
    MoveReport draw;
    // To the model this is the first move after the deal, however many the hand has really had. A
    // 2 here would count as a missed move, as the last test shows.
    draw.number = 1;
    draw.seat = static_cast<std::uint8_t>(seat);
    draw.kind = MoveKind::kDraw;
    draw.card = hand.Drawn();
    draw.suit = hand.SuitToFollow();
    // A draw leaves the turn where it was, so the model still takes itself to be on turn and the
    // bot can go on to play the card.
    draw.nextTurn = static_cast<std::uint8_t>(seat);
    for (int s = 0; s < kSeats; ++s)
        draw.counts[s] = static_cast<std::uint8_t>(hand.Cards(s).size());
    draw.stock = static_cast<std::uint8_t>(hand.StockCount());
    model.Apply(draw);
}

// The result is dereferenced unchecked, so `name` must be one that CardFromName knows, rank first
// and then suit, as in "KH".
Card C(const char* name) {
    return *CardFromName(name);
}
std::vector<Card> Cards(std::initializer_list<const char*> names) {
    std::vector<Card> out;
    for (const char* n : names) out.push_back(C(n));
    return out;
}

TEST(EightsBot, ChoosesOnlyWhatTheServersCheckPassesInEveryTurnOfManyHands) {
    int turns = 0;
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
        // The remainder moves the deal round the table: seed 1 deals from seat 1, seed 4 from seat
        // 0. The same seed gives the same cards, so the seed and move number in a failure message
        // are enough to find the turn again.
        Hand hand = Hand::Deal(static_cast<int>(seed % kSeats), DealRandom(seed));
        while (!hand.Over()) {
            const int seat = hand.Turn();
            // A new table and model for each turn: the choice can rest only on what Feed has just
            // told, not on anything kept from earlier turns.
            SeatsTable table;
            TableModel model(table);
            Feed(model, hand);
            const auto move = BotMove(model);
            // Must stop the test here, because the next line dereferences the move.
            ASSERT_TRUE(move) << "seed " << seed << " move " << hand.MovesMade();
            ASSERT_EQ(hand.Check(seat, *move), MoveError::kNone)
                << "seed " << seed << " move " << hand.MovesMade() << ": " << CardName(move->card);
            // Compared before the move is applied; afterwards `hand` has moved on while the model
            // still shows the old turn.
            const auto legal = model.LegalMoves();
            EXPECT_EQ(legal, hand.LegalMoves(seat)) << "seed " << seed << " what to enable";
            hand.Apply(seat, *move);
            ++turns;
        }
    }
    // Keeps the test from passing on hands that end almost at once: 150 hands must average more
    // than 20 turns.
    EXPECT_GT(turns, 3000);
}

TEST(EightsBot, FollowsTheRulesInTheirCornerCases) {
    struct Case {
        const char* what;
        std::vector<Card> mine;
        Card top;
        // Given apart from `top` because an 8 can name another suit. In the cases below 0 is
        // clubs, 1 diamonds and 2 hearts.
        Suit suit;   // to follow
        Card drawn;  // kNoCard, or one of mine drawn this turn
        int stock;   // the rest go to the discard pile
        Move expected;
    } cases[] = {
        {"a legal card of the most points goes first", Cards({"3H", "KH", "2C"}), C("5H"), 2,
         kNoCard, 20, Move::Play(C("KH"))},
        {"the rank follows too", Cards({"5C", "2D"}), C("5H"), 2, kNoCard, 20, Move::Play(C("5C"))},
        {"an 8 goes last, naming the suit held most", Cards({"8S", "2D", "3D", "4C"}), C("KH"), 2,
         kNoCard, 20, Move::Play(C("8S"), 1)},
        {"an 8 on top asks for its named suit, not its own", Cards({"4S", "9C"}), C("8S"), 0,
         kNoCard, 20, Move::Play(C("9C"))},
        {"no legal card: draw", Cards({"2D", "3D"}), C("KH"), 2, kNoCard, 20, Move::Draw()},
        {"a legal card drawn: play that one", Cards({"2D", "7H"}), C("KH"), 2, C("7H"), 20,
         Move::Play(C("7H"))},
        {"nothing to play or draw: pass", Cards({"2D", "3D"}), C("KH"), 2, kNoCard, 0,
         Move::Pass()},
    };
    for (const Case& c : cases) {
        Position position;
        position.dealer = 3;
        position.turn = 0;
        position.hands[0] = c.mine;
        position.suit = c.suit;
        position.drawn = c.drawn;
        // Every card outside the tested hand and the top, to be shared out so that the position
        // holds each card exactly once. With three cards in hand, 48 are left: 15 go to the other
        // seats, 20 to the stock and 13 under the top.
        std::vector<Card> rest;
        for (Suit s = 0; s < kSuits; ++s)
            for (int r = 1; r <= kRanks; ++r) {
                const Card card = MakeCard(s, r);
                if (card != c.top && std::find(c.mine.begin(), c.mine.end(), card) == c.mine.end())
                    rest.push_back(card);
            }
        for (int seat = 1; seat < kSeats; ++seat)
            for (int i = 0; i < 5; ++i)
                position.hands[seat].push_back(rest.back()), rest.pop_back();
        // Copies the stock from the end of `rest` before the next line cuts those cards off; the
        // other way round, they would land in both piles.
        position.stock.assign(rest.end() - c.stock, rest.end());
        rest.resize(rest.size() - c.stock);
        // With an empty stock the discard pile holds the top alone, as the server keeps it.
        position.discard = c.stock == 0 ? std::vector<Card>{} : rest;
        // The cards that can be in neither pile go to seat 1, so none is lost. In the pass case 49
        // cards are left, the other seats take 15, and seat 1 gets the remaining 34 on top of its
        // 5.
        if (c.stock == 0)
            position.hands[1].insert(position.hands[1].end(), rest.begin(), rest.end());
        // Goes on last, after the older discards, since the end of the pile is its top.
        position.discard.push_back(c.top);
        const auto hand = Hand::FromPosition(position, DealRandom(1));
        ASSERT_TRUE(hand) << c.what;

        SeatsTable table;
        TableModel model(table);
        Feed(model, *hand);
        EXPECT_EQ(BotMove(model), c.expected) << c.what;
    }
}

TEST(EightsTableModel, KeepsTheSeatsAndCountsAsTheServerSays) {
    SeatsTable table;
    TableModel model(table);
    model.Apply(StateFor(2));
    ASSERT_EQ(table.GetId(), 4u);
    ASSERT_EQ(table.GetSeatCount(), 4u);
    EXPECT_EQ(table.GetPlayer(1)->m_strText1, L"P1");
    EXPECT_EQ(table.GetPlayer(3)->m_dwData, 103u) << "the peer id";
    EXPECT_FALSE(table.IsPlaying());
    EXPECT_FALSE(BotMove(model)) << "no hand";

    // With seat 1 dealing, seat 2 leads, which is the seat StateFor gave the model; MyTurn below
    // depends on that.
    const Hand hand = Hand::Deal(1, DealRandom(9));
    EXPECT_EQ(model.Apply(StartAsSeen(hand, 2)), Change::kDeal);
    EXPECT_TRUE(table.IsPlaying()) << "a hand is in play";
    EXPECT_EQ(table.GetPlayer(0)->m_nData2, 5) << "its cards";
    EXPECT_TRUE(model.MyTurn()) << "the seat after the dealer leads";

    MoveReport other;  // another seat's draw: its count and the stock, no card
    other.number = 2;  // one move was missed
    other.seat = 1;
    other.kind = MoveKind::kDraw;
    other.suit = hand.SuitToFollow();
    other.nextTurn = 3;
    // Only seat 1's count differs from the deal, so the 6 checked below must have come from this
    // report.
    other.counts = {5, 6, 5, 5};
    other.stock = static_cast<std::uint8_t>(hand.StockCount() - 1);
    EXPECT_EQ(model.Apply(other), Change::kMove);
    EXPECT_EQ(model.MoveGaps(), 1);
    EXPECT_EQ(table.GetPlayer(1)->m_nData2, 6);
    EXPECT_FALSE(model.MyTurn());
    EXPECT_TRUE(model.LegalMoves().empty()) << "nothing is enabled off turn";

    // Ends the hand without a further move report: the message alone must stop play and bring the
    // new totals. Seat 0 stood at 0 in StateFor, so the 30 cannot be left over from there.
    HandOver over{0, {30, 0, 0, 0}, {30, 10, 20, 30}, false, HandEnd::kWentOut};
    EXPECT_EQ(model.Apply(over), Change::kOver);
    EXPECT_FALSE(table.IsPlaying());
    EXPECT_EQ(table.GetPlayer(0)->m_nData1, 30) << "the match total";

    // Both halves change together: the model is told it has no seat, and the seat it had is
    // emptied, after which the table has no player to return for it.
    TableState gone = StateFor(2);
    gone.yourSeat = kNoSeat;
    gone.seats[2] = {};
    EXPECT_EQ(model.Apply(gone), Change::kUnseated);
    EXPECT_EQ(table.GetPlayer(2), nullptr);
}

}  // namespace
