// The server's output accounting on its own: the budget that says which clients may be read,
// and the chunked queue of each client's replies.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include <tools/refserver/output_budget.h>
#include <tools/refserver/output_queue.h>

namespace {

using refserver::OutputBudget;
using refserver::OutputQueue;

// Figures small enough to reason about: a client pauses at 100, an address at 300, the server
// at 500; each closes at ten times that.
OutputBudget SmallBudget() {
    return OutputBudget({100, 1000}, {300, 3000}, {500, 5000});
}

TEST(OutputBudget, HoldsBackAClientForItsOwnQueueItsAddressOrTheServer) {
    OutputBudget budget = SmallBudget();
    budget.Add("a", 99);
    EXPECT_TRUE(budget.MayRead("a", 99));
    budget.Add("a", 1);
    EXPECT_FALSE(budget.MayRead("a", 100)) << "its own queue at the pause figure";
    EXPECT_TRUE(budget.MayRead("a", 0)) << "a client with nothing queued is always read";
    EXPECT_FALSE(budget.MayReadAgain("a", 50));
    EXPECT_TRUE(budget.MayReadAgain("a", 49)) << "again under half of it";

    budget.Add("a", 200);  // the address's clients hold 300
    EXPECT_FALSE(budget.MayRead("a", 10)) << "its address is held";
    EXPECT_TRUE(budget.MayRead("b", 10)) << "another address is not";
    EXPECT_FALSE(budget.Remove("a", 150)) << "150 is not under half of 300";
    EXPECT_FALSE(budget.MayRead("a", 10)) << "held until then";
    EXPECT_TRUE(budget.Remove("a", 1)) << "the hold ends";
    EXPECT_TRUE(budget.MayRead("a", 10));

    budget.Add("b", 200);
    budget.Add("c", 200);  // 149 + 200 + 200: the server holds 549
    EXPECT_FALSE(budget.MayRead("d", 10)) << "the server is held";
    EXPECT_TRUE(budget.MayRead("d", 0));
    EXPECT_FALSE(budget.Remove("c", 200));
    EXPECT_TRUE(budget.Remove("b", 100)) << "249: under half of 500";
    EXPECT_TRUE(budget.MayRead("d", 10));
    EXPECT_EQ(budget.Total(), 249u);
}

TEST(OutputBudget, NothingIsQueuedPastAClosingFigure) {
    OutputBudget budget = SmallBudget();
    EXPECT_TRUE(budget.MayQueue("a", 0, 1000));
    EXPECT_FALSE(budget.MayQueue("a", 0, 1001)) << "one reply larger than a client may hold";
    budget.Add("a", 900);
    EXPECT_TRUE(budget.MayQueue("a", 900, 100));
    EXPECT_FALSE(budget.MayQueue("a", 900, 101)) << "its own queue";
    budget.Add("a", 2000);
    EXPECT_FALSE(budget.MayQueue("a", 10, 101)) << "its address's clients hold 2,900";
    EXPECT_TRUE(budget.MayQueue("b", 10, 101));
    budget.Add("b", 2000);
    EXPECT_FALSE(budget.MayQueue("c", 10, 101)) << "the server holds 4,900";
    EXPECT_TRUE(budget.MayQueue("c", 0, 101)) << "its replies go straight to its socket";
}

TEST(OutputQueue, KeepsBytesInOrderAcrossChunksAndFreesWhatWasSent) {
    constexpr std::size_t kChunk = OutputQueue::kChunkBytes;
    std::vector<std::uint8_t> bytes(2 * kChunk + 100);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    OutputQueue queue;
    queue.Append({bytes.data(), 10});
    queue.Append({bytes.data() + 10, bytes.size() - 10});
    EXPECT_EQ(queue.Size(), bytes.size());

    auto gathered = [&](std::size_t max) {
        std::vector<iovec> spans(max);
        spans.resize(queue.Gather(spans));
        std::vector<std::uint8_t> out;
        for (const iovec& span : spans) {
            const auto* p = static_cast<const std::uint8_t*>(span.iov_base);
            out.insert(out.end(), p, p + span.iov_len);
        }
        return std::pair{spans.size(), out};
    };
    const auto [spans, all] = gathered(8);
    EXPECT_EQ(spans, 3u);
    EXPECT_EQ(all, bytes);
    EXPECT_EQ(gathered(1).second.size(), kChunk) << "as many spans as asked for";

    queue.Consume(kChunk + 5);
    const auto rest = gathered(8).second;
    EXPECT_EQ(rest, std::vector<std::uint8_t>(bytes.begin() + kChunk + 5, bytes.end()));
    queue.Append({bytes.data(), 3});
    EXPECT_EQ(queue.Size(), bytes.size() - kChunk - 5 + 3);
    queue.Consume(queue.Size());
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(gathered(8).first, 0u);
    queue.Append({bytes.data(), 1});
    EXPECT_EQ(gathered(8).second, std::vector<std::uint8_t>{0});
}

}  // namespace
