#pragma once
// Cards written as the event lines write them, for positions in tests: Cards("7C 2H 8S").
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <games/eights/rules/card.h>

namespace eights_test {

inline std::vector<eights::Card> Cards(const std::string& names) {
    std::vector<eights::Card> cards;
    std::istringstream in(names);
    for (std::string name; in >> name;) {
        const auto card = eights::CardFromName(name);
        EXPECT_TRUE(card) << name;
        if (card) cards.push_back(*card);
    }
    return cards;
}

inline eights::Card C(const std::string& name) {
    return Cards(name).at(0);
}

}  // namespace eights_test
