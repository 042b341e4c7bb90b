// The server's two bounded tables on their own: the rendezvous table and the send budget.
#include <arpa/inet.h>
#include <gtest/gtest.h>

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

TEST(RendezvousTable, CapsIdsPerAddressAndInAll) {
    Rendezvous table(milliseconds(1000), 2, 3);
    EXPECT_EQ(table.Register(1, At("10.0.0.1", 5), kStart), Registered::kNew);
    EXPECT_EQ(table.Register(2, At("10.0.0.1", 6), kStart), Registered::kNew);
    EXPECT_EQ(table.Register(3, At("10.0.0.1", 7), kStart), Registered::kRefused)
        << "a third id from one address, whatever the port";
    EXPECT_EQ(table.Register(1, At("10.0.0.1", 8), kStart), Registered::kRefreshed)
        << "an id already there may register again, from a new port too";
    EXPECT_EQ(table.Register(4, At("10.0.0.2", 5), kStart), Registered::kNew);
    EXPECT_EQ(table.Register(5, At("10.0.0.3", 5), kStart), Registered::kRefused) << "full";
    EXPECT_EQ(table.Register(4, At("10.0.0.1", 9), kStart), Registered::kRefused)
        << "moving to an address that has its share";
    EXPECT_EQ(table.Find(4, kStart)->Describe(), "10.0.0.2:5");
    EXPECT_EQ(table.Register(2, At("10.0.0.2", 6), kStart), Registered::kRefreshed);
    EXPECT_EQ(table.Register(3, At("10.0.0.1", 7), kStart), Registered::kRefused)
        << "still full in all";
    table.Expire(kStart + milliseconds(1001));
    EXPECT_TRUE(table.Entries().empty());
    EXPECT_EQ(table.Register(3, At("10.0.0.1", 7), kStart + milliseconds(1001)), Registered::kNew)
        << "expired ids give their address's share back";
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
    EXPECT_EQ(table.Register(4, At("10.0.0.1", 5), kStart + milliseconds(1501)), Registered::kNew)
        << "a forgotten id comes back as new";
}

TEST(SendBudget, AnAddressIsSentWhatItSentPlusTheAllowancePerWindow) {
    SendBudget budget(milliseconds(1000), 100, 2);
    EXPECT_TRUE(budget.Allows("10.0.0.1", 100, kStart)) << "the allowance before any traffic";
    EXPECT_FALSE(budget.Allows("10.0.0.1", 101, kStart));
    budget.Received("10.0.0.1", 50, kStart);
    budget.Spend("10.0.0.1", 120);
    EXPECT_TRUE(budget.Allows("10.0.0.1", 30, kStart));
    EXPECT_FALSE(budget.Allows("10.0.0.1", 31, kStart));
    budget.Spend("10.0.0.2", 100);
    EXPECT_FALSE(budget.Allows("10.0.0.3", 1, kStart)) << "a third address cannot be counted";
    budget.Received("10.0.0.3", 500, kStart);
    EXPECT_FALSE(budget.Allows("10.0.0.3", 1, kStart));

    const auto next = kStart + milliseconds(1000);
    EXPECT_TRUE(budget.Allows("10.0.0.3", 100, next)) << "a new window counts afresh";
    EXPECT_FALSE(budget.Allows("10.0.0.1", 101, next));
}

}  // namespace
