// Arbitrary TCP byte streams, cut at arbitrary points, through the frame decoder. Input layout:
// byte 0 picks the maximum message size (small ones reach the limit often), then alternating
// a piece length byte and that many stream bytes. The decoder must hand out exactly what a
// whole-stream reading gives, stop for good at the first too-long header, and stay bounded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <corvane/network/INetwork.h>
#include <network/frame_decoder.h>
#include <network/frame_format.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Reading {
    std::vector<Bytes> messages;
    bool tooLong = false;
};

// The plain reading of the whole stream at once.
Reading ReadWhole(const Bytes& stream, std::size_t max) {
    Reading reading;
    std::size_t at = 0;
    while (stream.size() - at >= network::kFrameHeaderBytes) {
        const std::uint32_t length = network::DecodeFrameHeader(stream.data() + at);
        if (length > max) {
            reading.tooLong = true;
            break;
        }
        if (stream.size() - at - network::kFrameHeaderBytes < length) break;
        const auto* begin = stream.data() + at + network::kFrameHeaderBytes;
        reading.messages.emplace_back(begin, begin + length);
        at += network::kFrameHeaderBytes + length;
    }
    return reading;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t max = data[0] == 0xFF ? kNetworkMaxMessageBytes : data[0];
    network::FrameDecoder decoder(max);
    Bytes stream;
    Reading pieces;
    std::size_t at = 1;
    bool direct = false;
    while (at < size) {
        const std::size_t wish = data[at++];
        const std::size_t piece = std::min(wish, size - at);
        const std::span<const std::uint8_t> bytes(data + at, piece);
        at += piece;
        stream.insert(stream.end(), bytes.begin(), bytes.end());
        // Both ways in: copied in, and written into the decoder's own space.
        if (direct) {
            auto space = decoder.WritableSpace(piece);
            Check(space.size() >= piece);
            std::copy(bytes.begin(), bytes.end(), space.begin());
            decoder.Commit(piece);
        } else {
            decoder.Feed(bytes);
        }
        direct = !direct;
        const std::size_t wanted = decoder.BytesWanted();
        Check(wanted >= 1 && wanted <= network::kFrameHeaderBytes + max);
        std::span<const std::uint8_t> message;
        for (;;) {
            const auto result = decoder.Next(message);
            if (result == network::FrameDecoder::Result::kMessage) {
                Check(!pieces.tooLong && message.size() <= max);
                pieces.messages.emplace_back(message.begin(), message.end());
                continue;
            }
            if (result == network::FrameDecoder::Result::kTooLong) pieces.tooLong = true;
            break;
        }
        // Only the frame in progress stays buffered.
        if (!pieces.tooLong) Check(decoder.Buffered() < network::kFrameHeaderBytes + max);
    }
    const Reading whole = ReadWhole(stream, max);
    Check(whole.tooLong == pieces.tooLong);
    Check(whole.messages == pieces.messages);
    return 0;
}
