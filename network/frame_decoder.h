#pragma once
// Cuts a TCP byte stream into whole messages (see frame_format.h). Fed in pieces of any size;
// hands out each message once, in order. Memory stays within one message of the configured
// maximum plus the last piece fed: a header announcing more than the maximum is an error
// found before any of that length is allocated, and the error is final.
//
// A message span handed out by Next points into the decoder and stays valid until the next
// Feed, WritableSpace or Reset.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace network {

class FrameDecoder {
public:
    enum class Result {
        kMessage,   // `message` holds the next whole message (possibly empty)
        kNeedMore,  // no whole message buffered yet
        kTooLong,   // a header announced more than the maximum; the stream is unusable
    };

    explicit FrameDecoder(std::size_t maxMessageBytes);

    // Appends stream bytes.
    void Feed(std::span<const std::uint8_t> bytes);
    // For readers that write straight into the buffer: room for at least `minimum` bytes,
    // of which Commit(n) then appends the first n.
    std::span<std::uint8_t> WritableSpace(std::size_t minimum);
    void Commit(std::size_t count);

    Result Next(std::span<const std::uint8_t>& message);

    // Stream bytes the current frame still lacks (at least 1), never more than a whole frame of
    // the maximum size: a reader's hint for how much to ask for.
    std::size_t BytesWanted() const;
    // Bytes held that no Next has handed out yet.
    std::size_t Buffered() const { return end_ - begin_; }
    // Forgets everything buffered and any error.
    void Reset();

private:
    std::size_t maxMessageBytes_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;  // first byte not handed out
    std::size_t end_ = 0;    // one past the last byte received
    bool failed_ = false;
};

}  // namespace network
