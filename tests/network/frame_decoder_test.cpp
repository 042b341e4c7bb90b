// The frame decoder alone: streams cut at every point, the size limit, the read hint.
#include <network/frame_decoder.h>

#include <gtest/gtest.h>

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

TEST(FrameDecoder, DirectWritesAndResetKeepMessagesIntact) {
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

    decoder.Feed({frames.data(), 5});
    decoder.Reset();
    EXPECT_EQ(decoder.Buffered(), 0u);
    decoder.Feed(Frame(1, 8));
    ASSERT_EQ(decoder.Next(message), FrameDecoder::Result::kMessage);
    EXPECT_EQ(Bytes(message.begin(), message.end()), Bytes{8});
}

}  // namespace
