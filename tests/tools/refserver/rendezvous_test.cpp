// The server's two bounded tables on their own: the rendezvous table and the send budget.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <tools/refserver/rendezvous.h>
#include <tools/refserver/send_budget.h>

namespace {

using refserver::Endpoint;
using refserver::Rendezvous;
using refserver::SendBudget;
using Registered = Rendezvous::Registered;
using std::chrono::milliseconds;

const auto kStart = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);

Endpoint At(const char* address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address, &a.sin_addr);
    return refserver::MakeEndpoint(reinterpret_cast<const sockaddr*>(&a), sizeof a);
}

// Registers `id` at `at`, and again at once when `twice`, as a client does every few seconds.
Rendezvous::Outcome Put(Rendezvous& table, std::uint32_t id, const Endpoint& at,
                        bool twice = false) {
    const auto first = table.Register(id, at, kStart);
    if (twice) {
        EXPECT_EQ(table.Register(id, at, kStart).registered, Registered::kRefreshed);
    }
    return first;
}

struct Placed {
    Registered registered;
    std::optional<std::uint32_t> displaced;
};
void ExpectOutcome(const Rendezvous::Outcome& got, Placed expected, const char* what) {
    EXPECT_EQ(got.registered, expected.registered) << what;
    EXPECT_EQ(got.displaced, expected.displaced) << what;
}

// One address (players behind one NAT): a socket flooding ids displaces its own, and then those
// of the port that holds the most, never a port's only id while another holds more; once every
// port holds one, the oldest id that never registered again goes; a crowd that all did is full.
TEST(RendezvousTable, AnAddressAtItsShareMakesRoomFromThePortThatHoldsTheMost) {
    Rendezvous table(milliseconds(1000), 4, 100);
    Put(table, 1, At("10.0.0.1", 1), true);  // a player
    for (std::uint32_t flood : {10u, 11u, 12u}) Put(table, flood, At("10.0.0.1", 2));
    ExpectOutcome(Put(table, 13, At("10.0.0.1", 2)), {Registered::kNew, 10u},
                  "the flooding port takes its own oldest place");
    ExpectOutcome(Put(table, 2, At("10.0.0.1", 3), true), {Registered::kNew, 11u},
                  "a newcomer takes the place of the flood's oldest");
    ExpectOutcome(Put(table, 14, At("10.0.0.1", 2)), {Registered::kNew, 12u}, "flooding on");
    ExpectOutcome(Put(table, 15, At("10.0.0.1", 4)), {Registered::kNew, 13u},
                  "from another port, still the port that holds the most");
    ExpectOutcome(Put(table, 16, At("10.0.0.1", 5)), {Registered::kNew, 14u},
                  "every port holds one: the oldest that never registered again");
    ExpectOutcome(Put(table, 3, At("10.0.0.1", 6), true), {Registered::kNew, 15u}, "");
    Put(table, 16, At("10.0.0.1", 5));  // registers again
    ExpectOutcome(Put(table, 17, At("10.0.0.1", 7)), {Registered::kRefused, std::nullopt},
                  "four players that all registered again fill the address");
    for (std::uint32_t id : {1u, 2u, 3u, 16u}) EXPECT_TRUE(table.Find(id, kStart)) << id;
    EXPECT_EQ(table.Entries().size(), 4u);

    ExpectOutcome(table.Register(1, At("10.0.0.1", 8), kStart), {Registered::kRefreshed, {}},
                  "an id there may move to a new port");
    ExpectOutcome(Put(table, 18, At("10.0.0.1", 9)), {Registered::kNew, 1u},
                  "and is then one that has not registered again");
}

TEST(RendezvousTable, AFullTableMakesRoomFromTheOldestThatHasNotRegisteredAgain) {
    Rendezvous table(milliseconds(1000), 10, 3);
    Put(table, 1, At("10.0.0.1", 5), true);
    Put(table, 2, At("10.0.0.2", 5));
    Put(table, 3, At("10.0.0.3", 5));
    ExpectOutcome(Put(table, 4, At("10.0.0.4", 5), true), {Registered::kNew, 2u}, "");
    ExpectOutcome(Put(table, 5, At("10.0.0.5", 5), true), {Registered::kNew, 3u}, "");
    ExpectOutcome(Put(table, 6, At("10.0.0.6", 5)), {Registered::kRefused, std::nullopt},
                  "full of ids that registered again");
    ExpectOutcome(table.Register(5, At("10.0.0.1", 6), kStart), {Registered::kRefreshed, {}},
                  "an id in the table moves without a place of its own");
    EXPECT_EQ(table.Find(5, kStart)->Describe(), "10.0.0.1:6");
}

TEST(RendezvousTable, TellsOfEachAddressLeftWithoutAnId) {
    std::vector<std::string> forgotten;
    Rendezvous table(milliseconds(1000), 1, 100,
                     [&](const std::string& address) { forgotten.push_back(address); });
    Put(table, 1, At("10.0.0.1", 5));
    Put(table, 2, At("10.0.0.2", 5));
    table.Register(1, At("10.0.0.1", 6), kStart);  // another port: the address keeps an id
    EXPECT_TRUE(forgotten.empty());
    table.Register(1, At("10.0.0.3", 5), kStart);  // moved away
    EXPECT_EQ(forgotten, (std::vector<std::string>{"10.0.0.1"}));
    EXPECT_TRUE(table.Knows("10.0.0.3"));
    EXPECT_FALSE(table.Knows("10.0.0.1"));
    table.Register(2, At("10.0.0.3", 7), kStart);  // takes 1's place at its address
    EXPECT_EQ(forgotten, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    table.Expire(kStart + milliseconds(1001));
    EXPECT_EQ(forgotten.back(), "10.0.0.3");
    EXPECT_TRUE(table.Entries().empty());
}

TEST(RendezvousTable, ExpiresTheLeastRecentlyRegisteredFirst) {
    Rendezvous table(milliseconds(1000), 10, 10);
    for (std::uint32_t id : {1u, 2u, 3u}) table.Register(id, At("10.0.0.1", 5), kStart);
    table.Register(4, At("10.0.0.1", 5), kStart + milliseconds(500));
    table.Register(2, At("10.0.0.1", 5), kStart + milliseconds(600));  // refreshed
    table.Expire(kStart + milliseconds(1000));
    EXPECT_EQ(table.Entries().size(), 4u) << "exactly the time-out is still in time";
    table.Expire(kStart + milliseconds(1001));
    ASSERT_EQ(table.Entries().size(), 2u);
    EXPECT_TRUE(table.Entries().count(2) && table.Entries().count(4));
    EXPECT_FALSE(table.Find(4, kStart + milliseconds(1501)));
    EXPECT_TRUE(table.Find(2, kStart + milliseconds(1501)));
    EXPECT_EQ(table.Register(4, At("10.0.0.1", 5), kStart + milliseconds(1501)).registered,
              Registered::kNew)
        << "a forgotten id comes back as new";
}

TEST(SendBudget, AnAddressIsSentWhatItSentPlusTheAllowancePerWindow) {
    SendBudget budget(milliseconds(1000), 100);
    EXPECT_TRUE(budget.Allows("10.0.0.1", 100, kStart)) << "the allowance before any traffic";
    EXPECT_FALSE(budget.Allows("10.0.0.1", 101, kStart));
    budget.Received("10.0.0.1", 50, kStart);
    budget.Spend("10.0.0.1", 120);
    EXPECT_TRUE(budget.Allows("10.0.0.1", 30, kStart));
    EXPECT_FALSE(budget.Allows("10.0.0.1", 31, kStart));
    budget.Spend("10.0.0.2", 100);
    EXPECT_FALSE(budget.Allows("10.0.0.2", 1, kStart));
    budget.Forget("10.0.0.2");
    EXPECT_TRUE(budget.Allows("10.0.0.2", 100, kStart)) << "forgotten, it starts afresh";

    const auto next = kStart + milliseconds(1000);
    EXPECT_TRUE(budget.Allows("10.0.0.1", 100, next)) << "a new window counts afresh";
    EXPECT_FALSE(budget.Allows("10.0.0.1", 101, next));
}

}  // namespace
