#include "output_queue.h"

#include <algorithm>
#include <cstring>

namespace refserver {

void OutputQueue::Append(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::size_t used = (head_ + size_) % kChunkBytes;
        if (used == 0 && (head_ + size_) / kChunkBytes == chunks_.size())
            chunks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kChunkBytes));
        const std::size_t take = std::min(bytes.size(), kChunkBytes - used);
        std::memcpy(chunks_.back().get() + used, bytes.data(), take);
        size_ += take;
        bytes = bytes.subspan(take);
    }
}

std::size_t OutputQueue::Gather(std::span<iovec> spans) const {
    std::size_t filled = 0, offset = head_, left = size_;
    for (std::size_t i = 0; i < chunks_.size() && filled < spans.size() && left > 0; ++i) {
        const std::size_t length = std::min(left, kChunkBytes - offset);
        spans[filled++] = {chunks_[i].get() + offset, length};
        left -= length;
        offset = 0;
    }
    return filled;
}

void OutputQueue::Consume(std::size_t bytes) {
    bytes = std::min(bytes, size_);
    size_ -= bytes;
    head_ += bytes;
    if (size_ == 0) return Clear();
    const std::size_t done = head_ / kChunkBytes;
    if (done == 0) return;
    chunks_.erase(chunks_.begin(), chunks_.begin() + static_cast<std::ptrdiff_t>(done));
    head_ %= kChunkBytes;
}

void OutputQueue::Clear() {
    chunks_ = decltype(chunks_)();  // its room too
    head_ = 0;
    size_ = 0;
}

}  // namespace refserver
