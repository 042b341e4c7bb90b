// The root's name cache: lookups that never make the caller wait, the address a connection
// reached first, and a name not found asked again only after a while.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <network/name_cache.h>

namespace {

using network::Endpoint;
using network::NameCache;
using Status = NameCache::Status;

Endpoint At(const char* text) {
    return *network::ParseNumericAddress(text, 0);
}

// A lookup that counts its calls and gives what the test sets.
struct CountingLookup {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::vector<Endpoint>> answer = std::make_shared<std::vector<Endpoint>>();

    network::LookupFunction Function() const {
        return [calls = calls, answer = answer](const std::string&, std::uint16_t) {
            ++*calls;
            return *answer;
        };
    }
};

Status Settled(NameCache& cache, const std::string& name, std::vector<Endpoint>* found) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Status status;
    while ((status = cache.Find(name, found)) == Status::kLookingUp &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::yield();
    }
    return status;
}

TEST(NameCache, LooksANameUpOnceWhateverItsCaseAndPutsTheReachedAddressFirst) {
    CountingLookup lookup;
    *lookup.answer = {At("::1"), At("127.0.0.1")};
    NameCache cache(lookup.Function());
    std::vector<Endpoint> found;
    ASSERT_EQ(Settled(cache, "Game.Test", &found), Status::kFound);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(network::SameAddress(found[0], At("::1")));
    EXPECT_EQ(cache.Find("game.test", &found), Status::kFound);
    EXPECT_EQ(*lookup.calls, 1);

    cache.Reached("GAME.TEST", *network::ParseNumericAddress("127.0.0.1", 7000));
    ASSERT_EQ(cache.Find("game.test", &found), Status::kFound);
    ASSERT_EQ(found.size(), 2u) << "the reached address is not listed twice";
    EXPECT_TRUE(network::SameAddress(found[0], At("127.0.0.1")));

    // A later lookup that no longer gives the reached address takes its preference away.
    cache.Learn("game.test", {At("::1")});
    ASSERT_EQ(cache.Find("game.test", &found), Status::kFound);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(network::SameAddress(found[0], At("::1")));
}

TEST(NameCache, ANameNotFoundIsAskedAgainOnlyAfterTheRetryInterval) {
    CountingLookup lookup;
    auto now = std::chrono::steady_clock::now();
    NameCache cache(lookup.Function(), [&] { return now; });
    ASSERT_EQ(Settled(cache, "late.test", nullptr), Status::kNotFound);
    now += NameCache::kRetryAfter - std::chrono::milliseconds(1);
    EXPECT_EQ(cache.Find("late.test", nullptr), Status::kNotFound);
    EXPECT_EQ(*lookup.calls, 1);

    *lookup.answer = {At("10.0.0.5")};
    now += std::chrono::milliseconds(1);
    EXPECT_EQ(Settled(cache, "late.test", nullptr), Status::kFound);
    EXPECT_EQ(*lookup.calls, 2);
}

// A datagram for a name never looked up waits for it, even when the lookup fails at once: the
// Find that starts a lookup answers that it runs, whatever the worker has done by then. Each
// new name races the worker afresh, so that a lost race shows within the loop.
TEST(NameCache, TheFindThatStartsALookupAnswersLookingUpHoweverSoonTheLookupEnds) {
    CountingLookup lookup;  // not found, at once
    NameCache cache(lookup.Function());
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "gone" + std::to_string(i) + ".test";
        ASSERT_EQ(cache.Find(name, nullptr), Status::kLookingUp) << name;
        ASSERT_EQ(Settled(cache, name, nullptr), Status::kNotFound) << name;
    }
}

}  // namespace
