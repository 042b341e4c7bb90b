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
    if (begin_ == end_) {
        begin_ = end_ = 0;
    } else if (buffer_.size() - end_ < minimum && begin_ > 0) {
        // Move the unread tail to the front before growing, so the buffer never holds more
        // than the frame in progress and the new bytes.
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (buffer_.size() - end_ < minimum) buffer_.resize(end_ + minimum);
    return {buffer_.data() + end_, buffer_.size() - end_};
}

void FrameDecoder::Commit(std::size_t count) {
    end_ += std::min(count, buffer_.size() - end_);
}

FrameDecoder::Result FrameDecoder::Next(std::span<const std::uint8_t>& message) {
    if (failed_) return Result::kTooLong;
    const std::size_t available = end_ - begin_;
    if (available < kFrameHeaderBytes) return Result::kNeedMore;
    const std::uint32_t length = DecodeFrameHeader(buffer_.data() + begin_);
    if (length > maxMessageBytes_) {
        failed_ = true;
        return Result::kTooLong;
    }
    if (available - kFrameHeaderBytes < length) return Result::kNeedMore;
    message = {buffer_.data() + begin_ + kFrameHeaderBytes, length};
    begin_ += kFrameHeaderBytes + length;
    return Result::kMessage;
}

std::size_t FrameDecoder::BytesWanted() const {
    const std::size_t available = end_ - begin_;
    if (available < kFrameHeaderBytes) return kFrameHeaderBytes - available;
    const std::size_t length = DecodeFrameHeader(buffer_.data() + begin_);
    const std::size_t frame = kFrameHeaderBytes + std::min(length, maxMessageBytes_);
    return frame > available ? frame - available : 1;
}

void FrameDecoder::Reset() {
    begin_ = end_ = 0;
    failed_ = false;
}

}  // namespace network
