#include <network/frame_decoder.h>

#include <algorithm>
#include <cstring>

#include <network/frame_format.h>

namespace network {

FrameDecoder::FrameDecoder(std::size_t maxMessageBytes) : maxMessageBytes_(maxMessageBytes) {}

void FrameDecoder::Feed(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    std::span<std::uint8_t> space = WritableSpace(bytes.size());
    std::memcpy(space.data(), bytes.data(), bytes.size());
    Commit(bytes.size());
}

std::span<std::uint8_t> FrameDecoder::WritableSpace(std::size_t minimum) {
    const std::size_t held = end_ - begin_;
    if (held == 0) {
        begin_ = end_ = 0;
        // A big message is handed out: do not hold its room for the life of the connection.
        if (capacity_ > kKeptBytes) {
            buffer_.reset();
            capacity_ = 0;
        }
    }
    if (capacity_ - end_ < minimum) {
        if (capacity_ - held >= minimum) {
            std::memmove(buffer_.get(), buffer_.get() + begin_, held);
        } else {
            // Room for as much again as is held keeps the copies linear in the bytes received;
            // the new room is not written here, so memory is backed as bytes arrive in it.
            const std::size_t capacity = 2 * held + minimum;
            auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
            if (held) std::memcpy(grown.get(), buffer_.get() + begin_, held);
            buffer_ = std::move(grown);
            capacity_ = capacity;
        }
        begin_ = 0;
        end_ = held;
    }
    lastFrame_ = begin_;
    return {buffer_.get() + end_, capacity_ - end_};
}

void FrameDecoder::Commit(std::size_t count) {
    end_ += std::min(count, capacity_ - end_);
}

FrameDecoder::Result FrameDecoder::Next(std::span<const std::uint8_t>& message) {
    if (failed_) return Result::kTooLong;
    const std::size_t available = end_ - begin_;
    if (available < kFrameHeaderBytes) return Result::kNeedMore;
    const std::uint32_t length = DecodeFrameHeader(buffer_.get() + begin_);
    if (length > maxMessageBytes_) {
        failed_ = true;
        return Result::kTooLong;
    }
    if (available - kFrameHeaderBytes < length) return Result::kNeedMore;
    message = {buffer_.get() + begin_ + kFrameHeaderBytes, length};
    lastFrame_ = begin_;
    begin_ += kFrameHeaderBytes + length;
    return Result::kMessage;
}

std::size_t FrameDecoder::BytesWanted() const {
    const std::size_t available = end_ - begin_;
    if (available < kFrameHeaderBytes) return kFrameHeaderBytes - available;
    const std::size_t length = DecodeFrameHeader(buffer_.get() + begin_);
    const std::size_t frame = kFrameHeaderBytes + std::min(length, maxMessageBytes_);
    if (frame <= available) return 1;
    // Everything buffered belongs to this frame: ask for as much again at most, so that room
    // follows what the peer has sent rather than what its header claims.
    return std::min(frame - available, std::max(kMinReadBytes, available));
}

void FrameDecoder::Reset() {
    begin_ = end_ = lastFrame_ = 0;
    failed_ = false;
}

}  // namespace network
