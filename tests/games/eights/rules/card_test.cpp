// The card byte: its names, its penalty points, what it may be played on.
#include <gtest/gtest.h>

#include <games/eights/rules/card.h>

#include "card_names.h"

namespace {

using namespace eights;
using eights_test::C;

TEST(EightsCard, EveryCardHasANameThatReadsBackAndNothingElseDoes) {
    int cards = 0;
    // The counter is an int because a byte would wrap to 0 after 255 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
        const Card card = static_cast<Card>(byte);
        if (!IsCard(card)) {
            EXPECT_EQ(CardName(card), "--") << byte;
            continue;
        }
        ++cards;
        // Reading each name back to its own byte also proves that no two cards share a name.
        EXPECT_EQ(CardFromName(CardName(card)), card) << byte;
    }
    EXPECT_EQ(cards, kDeckSize);
    // The suit is in the high four bits and the rank in the low four: KS is suit 3 and rank 13, so
    // 0x3D, and QH is suit 2 and rank 12, so 0x2C.
    EXPECT_EQ(C("QH"), MakeCard(2, 12));
    EXPECT_EQ(C("AC"), 0x01);
    EXPECT_EQ(C("KS"), 0x3D);
    for (const char* bad : {"", "Q", "QX", "1H", "QHH", "qh", "--"})
        EXPECT_FALSE(CardFromName(bad)) << bad;
}

TEST(EightsCard, PenaltyPointsAndWhatMayBePlayed) {
    struct Case {
        const char* card;
        int points;
    } cases[] = {{"8D", 50}, {"KS", 10}, {"QH", 10}, {"JC", 10},
                 {"TD", 10}, {"9S", 9},  {"2H", 2},  {"AC", 1}};
    for (const Case& c : cases) EXPECT_EQ(PenaltyPoints(C(c.card)), c.points) << c.card;
    // A set of cards scores the sum of its cards: 50 + 1 + 7.
    EXPECT_EQ(PenaltyPoints(eights_test::Cards("8D AC 7H")), 58);

    const Card top = C("7H");
    // The suit to follow is passed apart from the top card, because after an 8 the two can differ.
    EXPECT_TRUE(CanPlayOn(C("7C"), top, SuitOf(top))) << "the rank";
    EXPECT_TRUE(CanPlayOn(C("2H"), top, SuitOf(top))) << "the suit";
    EXPECT_TRUE(CanPlayOn(C("8S"), top, SuitOf(top))) << "an 8";
    EXPECT_FALSE(CanPlayOn(C("KD"), top, SuitOf(top)));
    // An 8 on top with spades named: spades and 8s follow, its own suit does not.
    EXPECT_TRUE(CanPlayOn(C("3S"), C("8C"), 3));
    EXPECT_TRUE(CanPlayOn(C("8H"), C("8C"), 3));
    EXPECT_FALSE(CanPlayOn(C("3C"), C("8C"), 3));
}

}  // namespace
