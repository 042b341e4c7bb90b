#pragma once
// Cuts a TCP byte stream into whole messages (see frame_format.h). Fed in pieces of any size;
// hands out each message once, in order.
//
// Memory grows with the bytes that arrive, never with what a header announces: a header alone
// costs its 4 bytes, and BytesWanted asks for at most as much again as the frame in progress
// already holds (at least kMinReadBytes), so a peer must send half a frame before the decoder
// holds room for the whole of it. Room grows to at most twice what is held plus what is asked
// for. A header announcing more than the maximum is an error found before anything of that
// length is allocated, and the error is final. Once everything is handed out, a buffer grown
// past kKeptBytes is given back.
//
// A message span handed out by Next points into the decoder and stays valid until the next
// Feed, WritableSpace or Reset.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace network {

class FrameDecoder {
public:
    enum class Result {
        kMessage,   // `message` holds the next whole message (possibly empty)
        kNeedMore,  // no whole message buffered yet
        kTooLong,   // a header announced more than the maximum; the stream is unusable
    };

    // The least BytesWanted asks for once a header is in, and the most an empty decoder keeps.
    static constexpr std::size_t kMinReadBytes = 4096;
    static constexpr std::size_t kKeptBytes = 128 * 1024;

    explicit FrameDecoder(std::size_t maxMessageBytes);

    // Appends stream bytes.
    void Feed(std::span<const std::uint8_t> bytes);
    // For readers that write straight into the buffer: room for at least `minimum` bytes,
    // of which Commit(n) then appends the first n.
    std::span<std::uint8_t> WritableSpace(std::size_t minimum);
    void Commit(std::size_t count);

    Result Next(std::span<const std::uint8_t>& message);
    // The whole frame, header and payload, of the message Next handed out last; valid as long
    // as that message. Frames handed out one after another lie one after another.
    std::span<const std::uint8_t> LastFrame() const {
        return {buffer_.get() + lastFrame_, begin_ - lastFrame_};
    }

    // A reader's hint for how much to ask for: the stream bytes the current frame still lacks
    // (at least 1), but no more than the frame holds already or kMinReadBytes, whichever is
    // larger, and never more than a whole frame of the maximum size.
    std::size_t BytesWanted() const;
    // Bytes held that no Next has handed out yet.
    std::size_t Buffered() const { return end_ - begin_; }
    // Bytes of memory the buffer holds, handed out or not.
    std::size_t Reserved() const { return capacity_; }
    // Forgets everything buffered and any error.
    void Reset();

private:
    std::size_t maxMessageBytes_;
    std::unique_ptr<std::uint8_t[]> buffer_;  // capacity_ bytes, written only as bytes arrive
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;      // first byte not handed out
    std::size_t end_ = 0;        // one past the last byte received
    std::size_t lastFrame_ = 0;  // where the frame of the last message handed out begins
    bool failed_ = false;
};

}  // namespace network
