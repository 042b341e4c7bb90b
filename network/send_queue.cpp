#include <network/send_queue.h>

#include <algorithm>

namespace network {

void SendQueue::Append(std::span<const std::uint8_t> bytes) {
    if (head_ > 0 && head_ >= bytes_.size() / 2) {
        // Drop the sent front before growing, so the storage stays near the cap.
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void SendQueue::Consume(std::size_t count) {
    head_ += std::min(count, Size());
    if (head_ == bytes_.size()) {
        bytes_.clear();
        head_ = 0;
    }
}

}  // namespace network
