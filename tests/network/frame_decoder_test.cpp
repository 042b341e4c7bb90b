// The frame decoder alone: streams cut at every point, the size limit, the read hint, memory.
#include <network/frame_decoder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using network::FrameDecoder;

Bytes Header(std::uint32_t length) {
    Bytes header(4);
    for (int i = 0; i < 4; ++i) header[i] = static_cast<std::uint8_t>(length >> (8 * i));
    return header;
}

Bytes Frame(std::uint32_t length, std::uint8_t fill) {
    Bytes frame = Header(length);
    frame.resize(4 + std::size_t{length}, fill);
    return frame;
}

// Messages of 0, 1, 5 and 300 bytes, with an empty one between others.
const std::vector<Bytes>& Messages() {
    static const std::vector<Bytes> messages = {{}, {1}, {2, 2, 2, 2, 2}, {}, Bytes(300, 3), {4}};
    return messages;
}

Bytes Stream() {
    Bytes stream;
    for (const Bytes& m : Messages()) {
        const Bytes frame = Frame(static_cast<std::uint32_t>(m.size()), m.empty() ? 0 : m[0]);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

// Feeds `stream` cut at `cuts` (ascending offsets) and takes every message after each piece.
std::vector<Bytes> Decode(const Bytes& stream, const std::vector<std::size_t>& cuts) {
    FrameDecoder decoder(1024);
    std::vector<Bytes> out;
    std::size_t from = 0;
    auto drain = [&] {
        std::span<const std::uint8_t> message;
        while (decoder.Next(message) == FrameDecoder::Result::kMessage) {
            out.emplace_back(message.begin(), message.end());
        }
    };
    for (std::size_t cut : cuts) {
        decoder.Feed({stream.data() + from, cut - from});
        drain();
        from = cut;
    }
    decoder.Feed({stream.data() + from, stream.size() - from});
    drain();
    EXPECT_EQ(decoder.Buffered(), 0u);
    return out;
}

TEST(FrameDecoder, EverySingleSplitPointGivesTheSameMessages) {
    const Bytes stream = Stream();
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        ASSERT_EQ(Decode(stream, {cut}), Messages()) << "cut at " << cut;
    }
}

TEST(FrameDecoder, FixedPieceSizesGiveTheSameMessages) {
    const Bytes stream = Stream();
    for (std::size_t piece : {1u, 2u, 3u, 4u, 5u, 7u, 64u, 301u}) {
        std::vector<std::size_t> cuts;
        for (std::size_t at = piece; at < stream.size(); at += piece) cuts.push_back(at);
        ASSERT_EQ(Decode(stream, cuts), Messages()) << "pieces of " << piece;
    }
}

TEST(FrameDecoder, TooLongHeaderIsAnErrorBeforeAnyPayloadAndStaysOne) {
    FrameDecoder decoder(16);
    const Bytes ok = Frame(16, 7);  // exactly the maximum passes
    decoder.Feed(ok);
    std::span<const std::uint8_t> message;
    ASSERT_EQ(decoder.Next(message), FrameDecoder::Result::kMessage);
    EXPECT_EQ(message.size(), 16u);

    for (std::uint32_t length : {17u, 0xFFFFFFFFu}) {
        FrameDecoder fresh(16);
        const Bytes header = Header(length);
        fresh.Feed({header.data(), 3});
        EXPECT_EQ(fresh.Next(message), FrameDecoder::Result::kNeedMore);
        fresh.Feed({header.data() + 3, 1});
        EXPECT_EQ(fresh.Next(message), FrameDecoder::Result::kTooLong) << length;
        EXPECT_LE(fresh.BytesWanted(), 4u + 16u) << "a reader must not be told to take more";
        fresh.Feed(Frame(1, 1));
        EXPECT_EQ(fresh.Next(message), FrameDecoder::Result::kTooLong) << "error is final";
    }
}

TEST(FrameDecoder, BytesWantedCountsWhatTheCurrentFrameLacks) {
    FrameDecoder decoder(1000);
    EXPECT_EQ(decoder.BytesWanted(), 4u);
    const Bytes frame = Frame(600, 9);
    decoder.Feed({frame.data(), 2});
    EXPECT_EQ(decoder.BytesWanted(), 2u);
    decoder.Feed({frame.data() + 2, 100});
    EXPECT_EQ(decoder.BytesWanted(), 604u - 102u);
    decoder.Feed({frame.data() + 102, frame.size() - 102});
    EXPECT_EQ(decoder.BytesWanted(), 1u);
}

// A frame much longer than what has arrived is asked for in steps that at most double it.
TEST(FrameDecoder, BytesWantedGrowsWithWhatArrivedNotWithTheHeader) {
    FrameDecoder decoder(1 << 20);
    const Bytes frame = Frame(100000, 4);
    decoder.Feed({frame.data(), 4});
    EXPECT_EQ(decoder.BytesWanted(), FrameDecoder::kMinReadBytes);
    decoder.Feed({frame.data() + 4, 10000});
    EXPECT_EQ(decoder.BytesWanted(), 10004u);
    decoder.Feed({frame.data() + 10004, 80000});
    EXPECT_EQ(decoder.BytesWanted(), frame.size() - 90004) << "no more than the frame lacks";
}

// A reader that asks for max(64 KiB, BytesWanted()), as the client's connection does, fed a
// header announcing the largest message and then the payload slowly: the room it holds follows
// the bytes that came, and a big message's room is given back once it is handed out.
TEST(FrameDecoder, RoomFollowsTheBytesThatArriveAndIsGivenBack) {
    constexpr std::size_t kMax = 1114112;
    constexpr std::size_t kReadChunk = 64 * 1024;
    FrameDecoder decoder(kMax);
    const Bytes frame = Frame(kMax, 6);
    std::span<const std::uint8_t> message;
    std::size_t fed = 0;
    auto feed = [&](std::size_t count) {
        auto space = decoder.WritableSpace(std::max(kReadChunk, decoder.BytesWanted()));
        ASSERT_GE(space.size(), count);
        std::copy_n(frame.begin() + static_cast<std::ptrdiff_t>(fed), count, space.begin());
        decoder.Commit(count);
        fed += count;
    };
    feed(4);
    feed(0);  // the reader's next read finds nothing yet
    EXPECT_LE(decoder.Reserved(), 3 * fed + kReadChunk) << "a header alone";
    while (fed < frame.size()) {
        feed(std::min<std::size_t>(3000, frame.size() - fed));
        ASSERT_LE(decoder.Reserved(), 3 * fed + kReadChunk) << "after " << fed << " bytes";
    }
    ASSERT_EQ(decoder.Next(message), FrameDecoder::Result::kMessage);
    EXPECT_EQ(message.size(), kMax);
    EXPECT_GT(decoder.Reserved(), kMax);
    decoder.Feed(Frame(2, 1));
    EXPECT_LE(decoder.Reserved(), FrameDecoder::kKeptBytes);
    ASSERT_EQ(decoder.Next(message), FrameDecoder::Result::kMessage);
    EXPECT_EQ(Bytes(message.begin(), message.end()), (Bytes{1, 1}));

    FrameDecoder copied(kMax);  // fed by copying, as the reference server does
    copied.Feed(Header(kMax));
    EXPECT_LE(copied.Reserved(), 64u);
}

TEST(FrameDecoder, DirectWritesFramesAndResetKeepMessagesIntact) {
    FrameDecoder decoder(1000);
    const Bytes frames = [] {
        Bytes a = Frame(3, 5), b = Frame(500, 6);
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }();
    std::span<std::uint8_t> space = decoder.WritableSpace(10);
    ASSERT_GE(space.size(), 10u);
    std::copy(frames.begin(), frames.begin() + 10, space.begin());
    decoder.Commit(10);
    std::span<const std::uint8_t> message;
    ASSERT_EQ(decoder.Next(message), FrameDecoder::Result::kMessage);
    EXPECT_EQ(Bytes(message.begin(), message.end()), Bytes(3, 5));
    // The rest arrives into space that moves the partial second frame to the front.
    space = decoder.WritableSpace(frames.size() - 10);
    std::copy(frames.begin() + 10, frames.end(), space.begin());
    decoder.Commit(frames.size() - 10);
    ASSERT_EQ(decoder.Next(message), FrameDecoder::Result::kMessage);
    EXPECT_EQ(Bytes(message.begin(), message.end()), Bytes(500, 6));

    // The frames of messages handed out one after another lie one after another.
    decoder.Feed(frames);
    ASSERT_EQ(decoder.Next(message), FrameDecoder::Result::kMessage);
    const auto first = decoder.LastFrame();
    EXPECT_EQ(Bytes(first.begin(), first.end()), Frame(3, 5));
    ASSERT_EQ(decoder.Next(message), FrameDecoder::Result::kMessage);
    const auto second = decoder.LastFrame();
    EXPECT_EQ(Bytes(second.begin(), second.end()), Frame(500, 6));
    EXPECT_EQ(first.data() + first.size(), second.data());

    decoder.Feed({frames.data(), 5});
    decoder.Reset();
    EXPECT_EQ(decoder.Buffered(), 0u);
    decoder.Feed(Frame(1, 8));
    ASSERT_EQ(decoder.Next(message), FrameDecoder::Result::kMessage);
    EXPECT_EQ(Bytes(message.begin(), message.end()), Bytes{8});
}

}  // namespace
